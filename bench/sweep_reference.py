#!/usr/bin/python3
"""NumPy's side of bench/run-sweep, and the operations it sweeps.

OPERATIONS maps a name to the yv expression and NumPy's routine for the
same result. yv's comparisons and logic give a matrix of doubles 0 and 1, as
NumPy does with `(x < y).astype(np.float64)` (the quickest way to a 0/1
matrix of doubles there: `(x < y) * 1.0` and `np.less(x, y, out=...)` into
a new float64 array are slower): that is the peer of the ratio, and
BOOLEANS holds NumPy's own comparison, which writes one-byte booleans (an
eighth of the bytes), printed beside it.
Run as `sweep_reference.py r c budget op...`, it times each operation on
an r x c shape as the yv program does and prints "<name> <ns per element>"
and, for a comparison, "<name>.bool <ns per element>"."""
import sys

np = None  # numpy, loaded by main() after reference_timing (one thread)

OPERATIONS = {
    "plus": ("x + y", lambda x, y, cond: x + y),
    "minus_s": ("x - 5", lambda x, y, cond: x - 5),
    "times": ("x .* y", lambda x, y, cond: x * y),
    "times_s": ("x .* 2", lambda x, y, cond: x * 2),
    "divide": ("x ./ y", lambda x, y, cond: x / y),
    "divide_s": ("x ./ 3", lambda x, y, cond: x / 3),
    "power2": ("x .^ 2", lambda x, y, cond: x ** 2),
    "negate": ("-x", lambda x, y, cond: -x),
    "eq_s": ("x .== 5", lambda x, y, cond: (x == 5).astype(np.float64)),
    "ne": ("x .!= y", lambda x, y, cond: (x != y).astype(np.float64)),
    "lt_s": ("x .< 0.5", lambda x, y, cond: (x < 0.5).astype(np.float64)),
    "le": ("x .<= y", lambda x, y, cond: (x <= y).astype(np.float64)),
    "gt_s": ("x .> 0.5", lambda x, y, cond: (x > 0.5).astype(np.float64)),
    "ge": ("x .>= y", lambda x, y, cond: (x >= y).astype(np.float64)),
    "and": ("x .&& y", lambda x, y, cond: ((x != 0) & (y != 0)).astype(np.float64)),
    "or": ("x .|| y", lambda x, y, cond: ((x != 0) | (y != 0)).astype(np.float64)),
    "not": ("!x", lambda x, y, cond: (x == 0).astype(np.float64)),
    "sumc": ("sumc(x)", lambda x, y, cond: x.sum(axis=0)),
    "meanc": ("meanc(x)", lambda x, y, cond: x.mean(axis=0)),
    "sortc": ("sortc(x)", lambda x, y, cond: np.sort(x, axis=0)),
    "cumsum": ("cumsum(x, 1)", lambda x, y, cond: x.cumsum(axis=0)),
    "lag0": ("lag0(x, 1)", lambda x, y, cond: lag0(x)),
    "selectifr": ("selectifr(x, cond)", lambda x, y, cond: x[cond]),
    "unique": ("unique(x)", lambda x, y, cond: np.unique(x)),
    "reversec": ("reversec(x)", lambda x, y, cond: x[::-1].copy()),
}

BOOLEANS = {
    "eq_s": lambda x, y, cond: x == 5,
    "ne": lambda x, y, cond: x != y,
    "lt_s": lambda x, y, cond: x < 0.5,
    "le": lambda x, y, cond: x <= y,
    "gt_s": lambda x, y, cond: x > 0.5,
    "ge": lambda x, y, cond: x >= y,
    "and": lambda x, y, cond: (x != 0) & (y != 0),
    "or": lambda x, y, cond: (x != 0) | (y != 0),
    "not": lambda x, y, cond: x == 0,
}


# The data built-ins a GAUSS user calls on columns, as the Yv dialect names
# them (bench/run-sweep's block "data"): the yv expression, NumPy's routine
# for the same result, and whether the built-in takes vectors only (then
# only the shapes 1 x c and r x 1 run). xn is x with NaN where x < 0.01 (a
# missing value in about one element of a hundred), made alike on both sides;
# alt marks every second row (1, 3, 5, ...), the same rows on both sides (the
# sides' random x differ, so that a pattern drawn from x, such as cond,
# keeps other rows of a short matrix on each side).
# The keys of x are distinct, so every sort of them gives one permutation:
# the comb sort's, NumPy's stable sort's.
DATA_OPERATIONS = {
    "sortcindex": ("sortcindex(x)", lambda x, xn, alt: np.argsort(x.ravel(), kind="stable").astype(np.float64)
                   .reshape(-1, 1), True),
    "sortbyc": ("sortbyc(x, 0)", lambda x, xn, alt: x[np.argsort(x[:, 0], kind="stable")], False),
    "cumprod": ("cumprod(x)", lambda x, xn, alt: np.cumprod(x, axis=0), False),
    "deleter": ("deleter(xn)", lambda x, xn, alt: xn[~np.isnan(xn).any(axis=1)], False),
    "deleteifr": ("deleteifr(x, alt)", lambda x, xn, alt: x[~alt], False),
    "isdotmissing": ("isdotmissing(xn)", lambda x, xn, alt: (~np.isfinite(xn)).astype(np.float64), False),
}


def lag0(x):
    out = np.empty_like(x)
    out[0] = 0
    out[1:] = x[:-1]
    return out


def time_per_element(f, x, y, cond, budget):
    import time

    z = f(x, y, cond)  # the first results' page faults untimed, as on yv's side
    z = f(x, y, cond)
    k = 1
    while True:
        t0 = time.process_time()
        for _ in range(k):
            z = f(x, y, cond)
        t = time.process_time() - t0
        if t >= budget:
            break
        k *= 8 if t < budget / 8 else 2
    del z
    return t / k * 1e9 / x.size


def main():
    global np
    from reference_timing import best_of  # noqa: F401 (one thread before NumPy loads)
    import numpy
    np = numpy

    r, c, budget = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    rng = np.random.default_rng(1)
    x = rng.random((r, c))
    y = rng.random((r, c)) + 0.5
    cond = x[:, 0] > 0.5
    for name in sys.argv[4:]:
        if name in DATA_OPERATIONS:
            with np.errstate(divide="ignore", invalid="ignore"):
                xn = x + 0 / (x >= 0.01).astype(np.float64)
            alt = np.arange(r) % 2 == 1
            print("%s %.6g" % (name, time_per_element(DATA_OPERATIONS[name][1], x, xn, alt, budget)))
            continue
        print("%s %.6g" % (name, time_per_element(OPERATIONS[name][1], x, y, cond, budget)))
        if name in BOOLEANS:
            print("%s.bool %.6g" % (name, time_per_element(BOOLEANS[name], x, y, cond, budget)))


if __name__ == "__main__":
    main()
