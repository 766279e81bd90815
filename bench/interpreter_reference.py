# Reference for bench_interpreter: the same counting loop and recursive
# fib in the Python interpreter. Prints "<operation> <n> <seconds>".
from reference_timing import best_of  # also sets one thread before NumPy loads


def loop(n):
    i = 0
    s = 0
    while i < n:
        s = s + i
        i = i + 1
    return s


def fib(k):
    if k < 2:
        return k
    return fib(k - 1) + fib(k - 2)


print("loop %d %.6g" % (1000000, best_of(5, lambda: loop(1000000))))
print("fib %d %.6g" % (25, best_of(5, lambda: fib(25))))
