#!/usr/bin/python3
"""Writes the expected output (NAME.out) of each program of this folder.

The numbers are computed here again, with NumPy where there is algebra, and
laid out by the print rules of the dialect:
- a number value prints each element through the number format (at first
  "%#16.8g ", after "format /rd w,p" "%w.pf ", "/re" "%w.pe ", "/ld" "%- w.pf ",
  "/rdc" a comma instead of the blank, "/rdn" nothing after the number);
- a matrix of more than one row starts each row on a new line (the row
  decoration), so that it begins with an empty line; one row prints on the
  line;
- strings print as they are, string-array elements through "%16s", character
  data through "%16.16s" (the number width) and "{}" in the number width, with
  nothing after either;
- a print ends the line unless it ends with ";;".
Run it from this folder: ./make_expected.py (NumPy: Debian's python3-numpy).
"""
import math

import numpy as np

G = "%#16.8g "


class Out:
    def __init__(self):
        self.text = ""
        self.f = G
        self.width = 16

    def fmt(self, f, width):
        self.f, self.width = f, width

    def value(self, v):
        if isinstance(v, str):
            self.text += v
            return
        a = np.array(v, dtype=float)
        if a.size == 0:
            left = self.f.startswith("%-")
            self.text += ("%-*s" if left else "%*s") % (self.width, "{}")
            return
        if a.ndim == 0:
            a = a.reshape(1, 1)
        elif a.ndim == 1:
            a = a.reshape(1, -1)
        for row in a:
            if a.shape[0] > 1:
                self.text += "\n"
            self.text += "".join(self.f % x for x in row)

    def print(self, *items, open_line=False):
        for v in items:
            self.value(v)
        if not open_line:
            self.text += "\n"

    def strings(self, names, width=16):
        """A string array: each element through "%16s"."""
        for n in names:
            if len(names) > 1:
                self.text += "\n"
            self.text += "%*s" % (width, n)
        self.text += "\n"

    def chars(self, rows):
        """Character data: each element through "%w.ws", nothing after it."""
        for r in rows:
            if len(rows) > 1:
                self.text += "\n"
            self.text += "".join("%*.*s" % (self.width, self.width, e) for e in r)
        self.text += "\n"


def col(*v):
    return np.array(v, dtype=float).reshape(-1, 1)


def row(*v):
    return np.array(v, dtype=float).reshape(1, -1)


PROGRAMS = {}


def program(f):
    PROGRAMS[f.__name__] = f
    return f


@program
def indexed_assignment(o):
    o.print(np.array([[0, 0], [3, 4]]))
    o.print(np.array([[1, 8], [3, 9]]))
    z = np.zeros((3, 4))
    z[1:3, 1:3] = [[1, 2], [3, 4]]
    z[0, :] = 1
    z[:, 3] = [7, 8, 9]
    o.print(z)
    v = col(5, 6, 7, 8)
    v[1:3] = 0
    o.print(v + 1)
    o.print(np.array([[1, 2, 3], [-1, 5, -3]]))
    o.print(9)


@program
def division(o):
    o.print(np.linalg.solve([[2, 1], [1, 3]], [[3], [5]]))
    o.print(2 / np.array([[1, 2], [4, 8]]))
    o.print(np.array([[2, 4], [6, 8]]) / 2)
    o.print(3.5)
    x = np.column_stack([np.ones(5), np.arange(1, 6)])
    y = col(2, 4.1, 5.9, 8.2, 9.8)
    b = np.linalg.lstsq(x, y, rcond=None)[0]
    o.print(b)
    o.print(x @ b - y)
    s = np.array([[4, 1], [2, 3]])
    o.print(np.linalg.solve(s, np.eye(2)))
    o.print(s @ np.linalg.solve(s, [[5, 6], [7, 8]]))


@program
def print_expressions(o):
    a = row(1, 2, 3)
    o.print(a ** 2)
    o.print(-(2 ** 2))
    o.print(a ** 2)
    o.print(a ** 2)
    o.print(a * 2)
    o.print(a ** 2)
    o.print(1)
    o.print(2, -1)
    o.print(a * a + 1)
    o.print(row(1, 2, 3, 2))


@program
def subroutines(o):
    o.print("hello")
    o.print("hello")
    o.print(9)
    o.print("hello")
    o.print("hello")
    o.print(2 * 2 + 5 * 5)
    o.print(42)
    o.print(sum(range(11)))
    o.print("done")


@program
def empty_and_characters(o):
    o.print([])
    o.chars([["AB", "CD"]])
    o.chars([["AB"], ["CD"]])
    o.print("[", [], "]")
    o.fmt("%8.2f ", 8)
    o.print([])
    o.chars([["AB", "CD"]])
    o.fmt("%10.3e ", 10)
    o.print([])
    o.fmt("%- 6.1f ", 6)
    o.print([], 1)


def ols(x, y):
    return np.linalg.lstsq(x, y, rcond=None)[0]


@program
def ols_division(o):
    y = col(3.1, 4.9, 7.2, 8.8, 11.1, 13.2, 14.8, 17.1)
    x1 = col(1, 2, 3, 4, 5, 6, 7, 8)
    x2 = col(2, 1, 4, 3, 6, 5, 8, 7)
    x = np.hstack([np.ones((8, 1)), x1, x2])
    b = ols(x, y)
    e = y - x @ b
    s2 = (e.T @ e) / (8 - 3)
    r2 = 1 - (e.T @ e) / ((y - y.mean()).T @ (y - y.mean()))
    o.fmt("%12.6f ", 12)
    o.print("coefficients", b)
    o.print("s2 ", s2)
    o.print("R2 ", r2)


@program
def ols_normal_equations(o):
    x = np.column_stack([np.ones(6), [0.5, 1.5, 2.0, 3.5, 4.0, 5.5]])
    y = col(1.2, 2.3, 2.9, 4.4, 5.2, 6.9)
    xtxi = np.linalg.inv(x.T @ x)
    b = xtxi @ x.T @ y
    e = y - x @ b
    s2 = (e.T @ e).item() / (6 - 2)
    se = np.sqrt(s2 * np.diag(xtxi)).reshape(-1, 1)
    o.fmt("%10.4f ", 10)
    o.print(np.hstack([b, se, b / se]))
    o.print("same as y/x: ", float(np.max(np.abs(b - ols(x, y))) < 1e-10))


@program
def loop_observations(o):
    d = [12, 7, 19, 4, 15, 11, 8, 16]
    o.fmt("%8.2f ", 8)
    o.print("sum", sum(d))
    o.print("mean", sum(d) / len(d))
    o.print("max", max(d), "at", d.index(max(d)) + 1)


@program
def several_returns(o):
    x = np.array([2.5, 3.5, 1.0, 6.0, 4.5, 3.0])
    for v in (x, x * 2 + 1):
        o.print(v.mean(), v.std(ddof=1), v.min(), v.max())


@program
def string_arrays(o):
    o.text += "\n" + "\n".join("%16s%16s" % p for p in [("alpha", "A1"), ("beta", "B2"), ("gamma", "C3")]) + "\n"
    o.print(col(0, 1, 0))
    o.print(1)
    o.print("beta-max")
    o.print(3)
    o.print("found at", 3)


@program
def formatted_table(o):
    q = np.array([[1, 120.5, 0.25], [2, 98.25, 0.5], [3, 143.0, 0.125], [4, 110.75, 1]])
    o.print("     qtr", "   sales", "   share")
    for r in q:
        o.text += "%8.0f " % r[0] + "%8.2f " % r[1] + "%8.3f " % r[2] + "\n"
    o.fmt("%12.3e ", 12)
    o.print(q[:, 1:2].T)
    o.fmt("%- 9.2f ", 9)
    o.print(q[0:2, :])
    o.fmt("%7.1f,", 7)
    o.print(q[:, 0:2].T)


@program
def let_declare(o):
    o.print(np.arange(1, 7).reshape(2, 3))
    o.print(np.full((2, 2), 7))
    o.print(row(1, 2, 3))
    o.print(np.array([[1, 2], [3, 4]]))
    o.print(5, 9)
    o.print(np.zeros((2, 2)))


@program
def keyword_proc(o):
    o.print("<hello world>")
    o.print("abab")
    o.print("<via call>")


@program
def dot_relations(o):
    x = np.array([3, 8, 1, 9, 4, 7, 2, 6], dtype=float)
    big = x > 5
    o.print(big)
    o.print((x >= 3) & (x <= 7))
    o.print((x < 2) | (x == 9))
    o.print(~big)
    o.print(big.sum())
    o.print(x[big].mean())
    o.print(x != 4)
    o.print((x > 6) ^ (x < 3))


@program
def moving_average(o):
    p = np.array([10, 12, 11, 15, 14, 18, 17, 21], dtype=float)
    o.fmt("%8.3f ", 8)
    o.print((p[:-2] + p[1:-1] + p[2:]) / 3)
    o.print(np.diff(p))
    o.print("growth", (p[-1] / p[0] - 1) * 100)


@program
def matrix_building(o):
    b = np.vstack([np.hstack([np.eye(2), np.zeros((2, 1))]), np.ones((1, 3))])
    o.print(b)
    o.print(b[::-1, :])
    o.print(b[1, ::-1])
    o.print(b.T[:, 2:3])
    o.print(3, 3)
    d = np.arange(1, 10).reshape(3, 3)
    o.print(d[np.ix_([0, 2], [1, 2])])


@program
def save_load(o):
    x = np.array([[1.5, 2.5], [3.5, 4.5], [5.5, 6.5]])
    o.print(x)
    o.print(1)
    o.print(x[:, 1] - x[:, 0])


@program
def output_file(o):
    o.print("first line")
    o.print("not in the file")
    o.print(row(1, 2))
    o.print("done")


@program
def include_definitions(o):
    o.print(100 * 0.75)
    o.print(row(200, 400) * 0.75)
    o.print(1)


@program
def varput_varget(o):
    o.print(10, 20)
    o.print(21)


@program
def recursive_procs(o):
    def fib(n):
        return n if n < 2 else fib(n - 1) + fib(n - 2)

    o.print(math.factorial(10))
    o.print(fib(15))
    o.print(3 ** 13)
    o.print(float(math.factorial(120)))


@program
def newton_sqrt(o):
    v = np.array([2, 10, 144, 0.25])
    o.fmt("%14.10f ", 14)
    o.print(np.sqrt(v))
    o.print(np.ones(4))


@program
def compound_growth(o):
    p = np.array([100, 104, 101, 107, 110, 108], dtype=float)
    r = p[1:] / p[:-1] - 1
    lr = np.log(p[1:] / p[:-1])
    o.fmt("%10.5f ", 10)
    o.print(r)
    o.print(lr)
    o.print("wealth", np.prod(1 + r))
    o.print("mean log return", lr.mean())
    o.print("check", np.exp(lr.mean() * 5))


@program
def standardize(o):
    x = np.array([[2, 10], [4, 14], [6, 12], [8, 20], [10, 19]], dtype=float)
    m = x.mean(axis=0)
    s = x.std(axis=0, ddof=1)
    z = (x - m) / s
    o.fmt("%9.4f ", 9)
    o.print(m)
    o.print(s)
    o.print(z)
    o.print(np.abs(z.sum(axis=0)))  # zero: printed without a sign


@program
def correlation(o):
    x = np.array([[1.0, 2.0, 0.5], [2.0, 2.5, 1.5], [3.0, 4.5, 1.0], [4.0, 4.0, 3.0], [5.0, 6.0, 2.5]])
    o.fmt("%9.5f ", 9)
    o.print(np.cov(x, rowvar=False))
    o.print(np.corrcoef(x, rowvar=False))


@program
def group_means(o):
    g = np.array([1, 2, 1, 3, 2, 3, 1])
    y = np.array([5.0, 7.0, 6.0, 2.0, 9.0, 4.0, 7.0])
    for k in (1, 2, 3):
        o.print(k, (g == k).sum(), y[g == k].mean())


@program
def trend_forecast(o):
    y = col(5.1, 5.9, 7.2, 7.8, 9.1, 9.9, 11.2, 11.8)
    t = np.column_stack([np.ones(8), np.arange(1, 9)])
    b = ols(t, y)
    o.fmt("%10.4f ", 10)
    o.print(b.T)
    o.print((np.column_stack([np.ones(3), [9, 10, 11]]) @ b).T)


@program
def bisection(o):
    lo, hi, it = 2.0, 3.0, 0
    f = lambda x: x ** 3 - 2 * x - 5
    while not hi - lo < 1e-10:
        mid = (lo + hi) / 2
        if f(lo) * f(mid) <= 0:
            hi = mid
        else:
            lo = mid
        it += 1
    o.fmt("%16.10f ", 16)
    o.print((lo + hi) / 2)
    o.print(it)


@program
def grades(o):
    s = [91, 78, 85, 62, 55, 70, 88, 99, 45, 73]
    c = [0, 0, 0, 0]
    for v in s:
        c[0 if v >= 85 else 1 if v >= 70 else 2 if v >= 60 else 3] += 1
    o.print(*["%16s" % n for n in "ABCF"])
    o.print(row(*c))


@program
def polynomial_horner(o):
    x = np.array([-1, 0, 0.5, 2, 3])
    y = np.polyval([2, -3, 0, 1], x)
    o.print(x)
    o.print(y)
    o.print(np.zeros(5))


@program
def bubble_sort(o):
    x = np.array([4.5, 1.25, 9, 3, 7.75, 2])
    idx = np.argsort(x, kind="stable")
    o.print(x[idx])
    o.print(idx + 1)
    o.print(x[idx])


@program
def break_continue(o):
    k = next(k for k in range(1, 100) if k * k > 50)
    o.print("first k with k^2 > 50:", k)
    o.print("sum of odd numbers to 10:", sum(range(1, 11, 2)))
    o.print(*range(10, 0, -3), open_line=True)
    o.print()


@program
def matrix_algebra(o):
    a = np.array([[4, 2, 1], [2, 5, 3], [1, 3, 6]], dtype=float)
    o.print(np.linalg.det(a))
    o.print(np.linalg.inv(a))
    o.print(np.ones((3, 3)))
    o.print("trace", np.trace(a))
    o.print(np.ones((3, 3)))
    o.print(round(np.linalg.det(a)))


@program
def report_lines(o):
    price = [9.99, 24.5, 3.25]
    qty = [3, 1, 12]
    names = ["pens", "paper", "clips"]
    o.fmt("%8.2f ", 8)
    for n, q, p in zip(names, qty, price):
        o.print(n, "  ", q, open_line=True)
        o.print(p, q * p)
    o.print("total", sum(q * p for q, p in zip(qty, price)))
    o.print("items", open_line=True)
    o.print(row(*qty))


if __name__ == "__main__":
    for name, make in PROGRAMS.items():
        o = Out()
        make(o)
        with open(name + ".out", "w") as f:
            f.write(o.text)
