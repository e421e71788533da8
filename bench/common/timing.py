"""Shared by the end-to-end comparison scripts of bench/: runs commands in
turn (ours and the reference tool's alternately, so a change in the machine's
load hits both) and takes the median wall-clock time of each."""
import statistics
import subprocess
import time


def wall_time(command, stdin_path=None, stdout_path=None, cwd=None):
    """Seconds one run of `command` takes, start-up and exit included."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    stdout = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    try:
        start = time.perf_counter()
        subprocess.run(command, stdin=stdin, stdout=stdout, stderr=subprocess.STDOUT, check=True, cwd=cwd)
        return time.perf_counter() - start
    finally:
        if stdin_path:
            stdin.close()
        if stdout_path:
            stdout.close()


def paired_medians(runs, cases):
    """cases: {name: zero-argument function returning seconds}. Runs every
    case once per round, `runs` rounds, and returns {name: median seconds}."""
    times = {name: [] for name in cases}
    for _ in range(runs):
        for name, case in cases.items():
            times[name].append(case())
    return {name: statistics.median(v) for name, v in times.items()}
