"""What the reference timings share: the numerical libraries on one thread
(as the engine runs), and the best time of several runs of a function, in
CPU time of the process (the machines are shared; CPU time also counts any
thread a library starts)."""
import os
import time

for _name in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(_name, "1")


def best_of(reps, f):
    best = float("inf")
    for _ in range(reps):
        t0 = time.process_time()
        f()
        best = min(best, time.process_time() - t0)
    return best
