#!/usr/bin/env python3
"""A bad-input campaign: damaged copies of the shared characters through `quorv export` and
`quorv info`, each run judged as a user would.

    fuzz/campaign.py QUORV [--copies N] [--seed S] [--timeout SECONDS]

Every shared character (../shared/testdata) gets N damaged copies (a run of bytes flipped,
overwritten with 0xFF or zero, a cut, or a number in its JSON text replaced), written to a
temporary folder and never kept. Each copy is exported and described. A run is
  - a success: exit 0 and an output file;
  - a clean refusal: exit 1 or 2, exactly one line on standard error starting "quorv: error: ",
    and no output file left;
  - a crash: ended by a signal or a sanitizer's report;
  - a hang: still running after the time limit;
  - a bad failure: anything else (another status, several lines, a file left after a failure).
The summary gives the counts and the largest memory a refusal took (resident, quorv or its
reader's child, whichever is larger: the campaign is the children's subreaper, so the child
is waited for here and its peak is known); the bad ones are listed with the copy's recipe.
"""
import argparse
import ctypes
import os
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "..", "shared", "testdata")
EXTENSIONS = (".gltf", ".glb", ".fbx", ".dae")


def characters():
    for folder, _, files in os.walk(DATA):
        if os.path.basename(folder) == "bad":
            continue
        for name in sorted(files):
            if name.lower().endswith(EXTENSIONS):
                yield os.path.join(folder, name)


def damage(data, rng):
    data = bytearray(data)
    kind = rng.choice(["flip", "ones", "zeros", "cut", "number"])
    at = rng.randrange(len(data))
    if kind == "cut":
        return bytes(data[:at]), "cut at %d" % at
    if kind == "number":
        numbers = [m for m in re.finditer(rb"-?\d+(\.\d+)?([eE][-+]?\d+)?", data)]
        if numbers:
            m = rng.choice(numbers)
            value = rng.choice([b"0", b"-1", b"1e38", b"4294967295", b"65536", b"nan", b"1e-40", b"999999999"])
            return bytes(data[: m.start()] + value + data[m.end():]), "number at %d to %s" % (m.start(), value.decode())
        kind = "flip"
    length = rng.choice([1, 1, 2, 4, 8, 64])
    for i in range(at, min(len(data), at + length)):
        data[i] = {"flip": data[i] ^ (1 << rng.randrange(8)), "ones": 0xFF, "zeros": 0}[kind]
    return bytes(data), "%s %d bytes at %d" % (kind, length, at)


def judge(run, output_left, timed_out):
    if timed_out:
        return "hang"
    lines = run.stderr.decode("utf-8", "replace").splitlines()
    if run.returncode < 0 or any("Sanitizer" in line or "runtime error" in line for line in lines):
        return "crash"
    if run.returncode == 0:
        return "success"
    errors = [line for line in lines if line.startswith("quorv: error: ")]
    if run.returncode in (1, 2) and len(errors) == 1 and not output_left:
        return "refusal"
    return "bad"


PR_SET_CHILD_SUBREAPER = 36


class Finished:
    def __init__(self, returncode, stdout, stderr, peak_kb, timed_out):
        self.returncode, self.stdout, self.stderr = returncode, stdout, stderr
        self.peak_kb, self.timed_out = peak_kb, timed_out


def run_measured(arguments, timeout):
    """Runs quorv, then waits for what it left running (the reader's child, which the campaign
    inherits as the subreaper); the largest resident size among them in kB comes with it."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(arguments, stdout=out, stderr=err)
        killed = []
        timer = threading.Timer(timeout, lambda: (killed.append(True), process.kill()))
        timer.start()
        _, status, usage = os.wait4(process.pid, 0)
        timer.cancel()
        process.returncode = os.waitstatus_to_exitcode(status)
        peak = usage.ru_maxrss
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                pid, _, usage = os.wait4(-1, os.WNOHANG)
            except ChildProcessError:
                break
            if pid == 0:
                time.sleep(0.01)
                continue
            peak = max(peak, usage.ru_maxrss)
        out.seek(0), err.seek(0)
        return Finished(process.returncode, out.read(), err.read(), peak, bool(killed))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("quorv")
    parser.add_argument("--copies", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    worst_refusal = (0, "")
    counts = {"success": 0, "refusal": 0, "crash": 0, "hang": 0, "bad": 0}
    bad = []
    with tempfile.TemporaryDirectory() as work:
        for source in characters():
            original = open(source, "rb").read()
            stem, extension = os.path.splitext(os.path.basename(source))
            for copy in range(args.copies):
                data, recipe = damage(original, rng)
                folder = os.path.join(work, "%s-%s-%d" % (stem, extension[1:], copy))
                os.mkdir(folder)
                # External buffers stay beside their copy.
                for sibling in os.listdir(os.path.dirname(source)):
                    if sibling.endswith(".bin"):
                        os.symlink(os.path.join(os.path.dirname(source), sibling), os.path.join(folder, sibling))
                scene = os.path.join(folder, stem + extension)
                open(scene, "wb").write(data)
                for command in (["export", scene, "-o", os.path.join(folder, "out.vn3"), "--type", "animation"],
                                ["info", scene]):
                    run = run_measured([args.quorv] + command, args.timeout)
                    timed_out = run.timed_out
                    left = os.path.exists(os.path.join(folder, "out.vna")) and command[0] == "export"
                    verdict = judge(run, left and getattr(run, "returncode", 0) != 0, timed_out)
                    counts[verdict] += 1
                    if verdict == "refusal" and run.peak_kb > worst_refusal[0]:
                        worst_refusal = (run.peak_kb, "%s %s (%d bytes): %s" % (
                            command[0], os.path.basename(source), len(data), recipe))
                    if verdict in ("crash", "hang", "bad"):
                        bad.append("%s: %s %s: %s" % (verdict, command[0], os.path.basename(source), recipe))
    total = sum(counts.values())
    print("%d runs: %d exported, %d refused cleanly, %d crashes, %d hangs, %d bad failures" %
          (total, counts["success"], counts["refusal"], counts["crash"], counts["hang"], counts["bad"]))
    print("the largest refusal: %.1f MB resident, %s" % (worst_refusal[0] / 1024, worst_refusal[1]))
    for line in bad[:40]:
        print("  " + line)
    return 1 if counts["crash"] or counts["hang"] or counts["bad"] else 0


if __name__ == "__main__":
    sys.exit(main())
