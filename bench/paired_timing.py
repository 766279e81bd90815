"""Wall times of several interpreters measured in pairs, for bench/run-scalar
and bench/run-startup.

The machines these run on are shared: their speed drifts over seconds as
other work comes and goes. Timing one program many times and then its peer
many times lets that drift fall on one side only. Here the programs take
turns instead: each round starts every command once (or a batch of starts
each), the order rotating from round to round, so that the two times of a
round saw the same machine. A ratio is the median of the rounds' own ratios,
and a time the median of the rounds' times."""
import os
import statistics
import threading
import time


def run_once(argv, limit=None, starts=1):
    """Wall seconds of `starts` runs of argv one after the other (output to
    /dev/null), None when a run fails, or "limit" when one takes longer than
    `limit` seconds (it is then killed)."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        t0 = time.perf_counter()
        for _ in range(starts):
            pid = os.posix_spawn(argv[0], argv, os.environ,
                                 file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1),
                                               (os.POSIX_SPAWN_DUP2, devnull, 2)])
            status = wait_for(pid, limit, t0)
            if status == "limit":
                return "limit"
            if status != 0:
                return None
        return time.perf_counter() - t0
    finally:
        os.close(devnull)


def wait_for(pid, limit, t0):
    """The exit status of pid, or "limit" when it still runs `limit` seconds
    after t0 (a timer then kills it). The wait itself blocks, so that the
    time taken ends when the process does."""
    if limit is None:
        return os.waitpid(pid, 0)[1]
    killed = []

    def kill():
        killed.append(True)
        try:
            os.kill(pid, 9)
        except ProcessLookupError:  # it ended as the timer fired
            pass

    timer = threading.Timer(max(0.0, limit - (time.perf_counter() - t0)), kill)
    timer.start()
    try:
        status = os.waitpid(pid, 0)[1]
    finally:
        timer.cancel()
    return "limit" if killed else status


def paired(commands, rounds, limit=None, starts=1):
    """Times the commands (a dict name -> argv) in `rounds` rounds. Returns
    name -> list of per-round seconds (a start's mean within the round), or
    name -> None when the command failed, or "limit" when it ran past
    `limit`; such a command is not started again."""
    names = list(commands)
    times = {name: [] for name in names}
    for r in range(rounds):
        shift = r % len(names)
        for name in names[shift:] + names[:shift]:
            if not isinstance(times[name], list):
                continue
            t = run_once(commands[name], limit, starts)
            if isinstance(t, float):
                times[name].append(t / starts)
            else:
                times[name] = t
    return times


def median_time(times):
    """The median of a command's round times, or its failure as it stands."""
    return statistics.median(times) if isinstance(times, list) and times else times


def paired_ratio(ours, theirs):
    """The median over rounds of ours/theirs, or None when either side has no
    times."""
    if not (isinstance(ours, list) and isinstance(theirs, list) and ours and theirs):
        return None
    return statistics.median(a / b for a, b in zip(ours, theirs))
