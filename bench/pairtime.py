#!/usr/bin/env python3
"""Paired whole-process timing of one command against others, each started directly (no shell).

    pairtime.py --runs N [--pin CPU] [--label TEXT] [--goal GOAL]... -- A ARGS ::: B ARGS [::: C ARGS]

The commands run in turn (A B C A B C ...) after one warm-up run each, twice over: first free to
use every processor, then with the timer and so every command bound to the one processor CPU
(the default: the last one this process may use). For every other command the row gives the
median of the pairwise ratios A/B in three measures:
  (a) wall time, free;  (b) wall time on one processor;  (c) CPU time (user + system) of the free
  runs, with every process the command started counted: its own children that it waited for
  (the kernel's accounting) and those it left to end on their own, which are handed to this
  timer as their new parent (a child subreaper) and waited for here.
Each command is also run once under strace to count the processes and threads it starts.

GOAL is N=LIMIT:MEASURES (`1=1.5:b`): the ratios against the N-th command after A must be at most
LIMIT in each of MEASURES; the row prints it beside the figures and whether it is met. A peer
without a goal has none. --before names the last command "before" (another build of A).
"""
import ctypes
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit("pairtime: no child subreaper: " + os.strerror(ctypes.get_errno()))


def cpu_of(usage):
    return usage.ru_utime + usage.ru_stime


def run_once(argv):
    """Wall seconds until the command ends; CPU seconds of it and of everything it started."""
    devnull = os.open(os.devnull, os.O_RDWR)
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ,
                          file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, devnull, 1),
                                        (os.POSIX_SPAWN_DUP2, devnull, 2)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(devnull)
    cpu = cpu_of(usage)
    # Children the command did not wait for were handed to this process when it ended.
    while True:
        try:
            _, _, orphan = os.wait4(-1, 0)
        except ChildProcessError:
            break
        cpu += cpu_of(orphan)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("pairtime: exit status %d: %s" % (os.waitstatus_to_exitcode(status), " ".join(argv)))
    return wall, cpu


def started_processes(argv):
    """(processes, threads) the command starts, counted from strace's record of clone calls."""
    if not shutil.which("strace"):
        return None
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as record:
        subprocess.run(["strace", "-f", "-qq", "-e", "trace=clone,clone3,fork,vfork", "-e", "signal=none", "-o",
                        record.name] + argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        pending, calls = {}, []
        for line in record:
            pid, _, text = line.partition(" ")
            if "<unfinished ...>" in text:
                pending[pid] = text.split("<unfinished")[0]
            elif "resumed>" in text:
                calls.append(pending.pop(pid, "") + text)
            else:
                calls.append(text)
    processes = threads = 0
    for call in calls:
        result = re.search(r"= (\d+)\s*$", call)
        if not result or int(result.group(1)) == 0:
            continue
        if "CLONE_THREAD" in call:
            threads += 1
        else:
            processes += 1
    return processes, threads


def rounds(commands, runs):
    walls = [[] for _ in commands]
    cpus = [[] for _ in commands]
    for argv in commands:
        run_once(argv)
    for _ in range(runs):
        for i, argv in enumerate(commands):
            wall, cpu = run_once(argv)
            walls[i].append(wall)
            cpus[i].append(cpu)
    return walls, cpus


def ratio(ours, theirs):
    return statistics.median(a / b for a, b in zip(ours, theirs) if b > 0)


def main():
    args = sys.argv[1:]
    runs, pin, label, goals, before = 21, None, "", {}, False
    while args and args[0] != "--":
        option = args.pop(0)
        if option == "--runs":
            runs = int(args.pop(0))
        elif option == "--pin":
            pin = int(args.pop(0))
        elif option == "--label":
            label = args.pop(0)
        elif option == "--goal":
            peer, _, rest = args.pop(0).partition("=")
            limit, _, measures = rest.partition(":")
            goals[int(peer)] = (float(limit), measures)
        elif option == "--before":
            before = True
        else:
            sys.exit("pairtime: unknown option " + option)
    commands, current = [], []
    for word in args[1:]:
        if word == ":::":
            commands.append(current)
            current = []
        else:
            current.append(word)
    commands.append(current)
    if len(commands) < 2 or not all(commands):
        sys.exit("pairtime: give a command and at least one to pair it with")

    become_subreaper()
    free_walls, cpus = rounds(commands, runs)
    allowed = sorted(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {pin if pin is not None else allowed[-1]})
    pinned_walls, _ = rounds(commands, runs)
    os.sched_setaffinity(0, set(allowed))
    counts = [started_processes(argv) for argv in commands]

    def started(i):
        return "-" if counts[i] is None else "%d+%dt" % counts[i]

    ours_ms = statistics.median(free_walls[0]) * 1e3
    print("%s  [%.1f ms, cpu %.1f ms, starts %s]" % (label, ours_ms, statistics.median(cpus[0]) * 1e3, started(0)))
    for i in range(1, len(commands)):
        name = " ".join([os.path.basename(commands[i][0])] + commands[i][1:2])
        if before and i == len(commands) - 1:
            name = "before"
        figures = {"a": ratio(free_walls[0], free_walls[i]), "b": ratio(pinned_walls[0], pinned_walls[i]),
                   "c": ratio(cpus[0], cpus[i])}
        goal = goals.get(i)
        if goal:
            limit, measures = goal
            met = all(figures[m] <= limit for m in measures)
            verdict = "goal <=%.2f in %s: %s" % (limit, measures, "met" if met else "NOT MET")
        else:
            verdict = "no goal"
        print("    vs %-26s (a) %5.2f  (b) %5.2f  (c) %5.2f   %-28s [%.1f ms, cpu %.1f ms, starts %s]" %
              (name, figures["a"], figures["b"], figures["c"], verdict,
               statistics.median(free_walls[i]) * 1e3, statistics.median(cpus[i]) * 1e3, started(i)))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
