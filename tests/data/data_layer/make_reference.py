#!/usr/bin/python3
"""Writes the inputs and reference values of the aggregation test
(tests/unit/data_aggregation_reference_test.cpp), computed with Python's own
calendar (datetime) and exact fractions.

weekly.csv: Fridays 2019-11-01 .. 2021-03-05, x_t = ((37 t) mod 101) / 10,
            missing when t mod 11 = 5.
daily.csv:  Monday to Friday 2019-12-30 .. 2021-01-08,
            x_t = ((53 t) mod 97) - 40, missing when t mod 13 = 7.
reference.csv: source, steps, method, output index, value (17 digits, "nan"
            for a period without values).

The rules: a new output period starts where the target level (week, 28-day
period from the Monday of ISO week 1, month, quarter) changes. Methods:
0 the last value, 1 the value nearest the middle of the period, 2 the mean,
3 the sum, 4 the maximum, 5 the minimum; missing values are skipped. From
weekly data to months each value weighs the days it stands for: the first
value of a month its day of the month, a later one the days since the
observation before it, and the days from a month's last observation to its
end count at the next month's first value (not for the last month). The
day-weighted sum is divided by 7. The output index is that of the period of
the last observation in a regular sample from the first to the last date
(weekly target: simply the period's number)."""
import datetime as dt
import os
from fractions import Fraction

here = os.path.dirname(os.path.abspath(__file__))


def dates_between(first, last, step, working_days):
    d = first
    while d <= last:
        if not working_days or d.weekday() < 5:
            yield d
        d += dt.timedelta(days=step)


weekly = [(d, None if t % 11 == 5 else Fraction((37 * t) % 101, 10))
          for t, d in enumerate(dates_between(dt.date(2019, 11, 1), dt.date(2021, 3, 5), 7, False))]
daily = [(d, None if t % 13 == 7 else Fraction((53 * t) % 97 - 40))
         for t, d in enumerate(dates_between(dt.date(2019, 12, 30), dt.date(2021, 1, 8), 1, True))]


def index28(d):
    start = dt.date.fromisocalendar(d.year, 1, 1)
    return min(12, int((d - start).days / 28))  # C division truncates


def key(level, d):
    if level == 'week':
        return None
    if level == '28':
        return (d.year, index28(d))
    if level == 'month':
        return (d.year, d.month)
    return (d.year, (d.month - 1) // 3)


def periods(series, level):
    out = []
    for t, (d, _) in enumerate(series):
        if t == 0:
            out.append([t, t])
            continue
        prev = series[t - 1][0]
        if level == 'week':
            new = d.isoweekday() % 7 + 1 <= prev.isoweekday() % 7 + 1 or (d - prev).days >= 7
        elif level == '28':
            new_week = d.isoweekday() % 7 + 1 <= prev.isoweekday() % 7 + 1 or (d - prev).days >= 7
            new = index28(d) != index28(prev) or (new_week and (d - prev).days >= 28)
        else:
            new = key(level, d) != key(level, prev)
        if new:
            out.append([t, t])
        out[-1][1] = t
    return out


def distance(level, d):
    weekday = d.isoweekday() % 7 + 1  # 1 Sunday .. 7 Saturday
    wd = abs(4 - weekday)
    part = (12 - d.day) * 4 if d.day < 12 else (d.day - 18) * 4 if d.day > 18 else 0
    if level == 'week':
        return wd
    if level == '28':
        start = dt.date.fromisocalendar(d.year, 1, 1) + dt.timedelta(days=28 * index28(d))
        return abs((d - start).days - 14)
    if level == 'quarter':
        return wd + part + (0 if d.month % 3 == 2 else 124)
    return wd + part


def days_in_month(d):
    nxt = dt.date(d.year + (d.month == 12), d.month % 12 + 1, 1)
    return (nxt - dt.date(d.year, d.month, 1)).days


def aggregate(series, level, method, day_weights):
    ps = periods(series, level)
    values = []
    for k, (f, l) in enumerate(ps):
        xs = [(t, series[t][1]) for t in range(f, l + 1)]
        if method == 0:
            v = series[l][1]
        elif method == 1:
            best = min(range(f, l + 1), key=lambda t: (distance(level, series[t][0]), t))
            v = series[best][1]
        else:
            present = [(t, x) for t, x in xs if x is not None]
            if not present:
                v = None
            elif method == 4:
                v = max(x for _, x in present)
            elif method == 5:
                v = min(x for _, x in present)
            else:
                total = Fraction(0)
                weights = Fraction(0)
                for n, (t, x) in enumerate(present):
                    w = 1
                    if day_weights:
                        w = series[t][0].day if n == 0 else (series[t][0] - series[t - 1][0]).days
                    total += w * x
                    weights += w
                if day_weights and k + 1 < len(ps):
                    end = series[l][0]
                    nf = ps[k + 1][0]
                    start, x = series[nf]
                    if (start.year, start.month) == (end.year + (end.month == 12), end.month % 12 + 1) and x is not None:
                        w = days_in_month(end) - end.day
                        total += w * x
                        weights += w
                if method == 2:
                    v = total / weights
                else:
                    v = total / 7 if day_weights else total
        values.append(v)
    return ps, values


def regular_index(level, first, d):
    if level == 'week':
        return None
    if level == '28':
        freq, p0, p = 13, index28(first) + 1, index28(d) + 1
    elif level == 'month':
        freq, p0, p = 12, first.month, d.month
    else:
        freq, p0, p = 4, (first.month - 1) // 3 + 1, (d.month - 1) // 3 + 1
    return (d.year - first.year) * freq - p0 + p


def text(v):
    return 'nan' if v is None else '%.17g' % float(v)


rows = []
for name, series, cases in (
        ('weekly', weekly, [(1, 'month', True), (0, '28', False)]),
        ('daily', daily, [(0, 'week', False), (1, '28', False), (2, 'month', False), (3, 'quarter', False)])):
    for steps, level, day_weights in cases:
        for method in range(6):
            ps, values = aggregate(series, level, method, day_weights)
            for k, ((f, l), v) in enumerate(zip(ps, values)):
                index = k if level == 'week' else regular_index(level, series[0][0], series[l][0])
                rows.append('%s,%d,%d,%d,%s' % (name, steps, method, index, text(v)))

for name, series in (('weekly', weekly), ('daily', daily)):
    with open(os.path.join(here, name + '.csv'), 'w') as f:
        for d, x in series:
            f.write('%s,%s\n' % (d.isoformat(), 'missing' if x is None else text(x)))
with open(os.path.join(here, 'reference.csv'), 'w') as f:
    f.write('\n'.join(rows) + '\n')
