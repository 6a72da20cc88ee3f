#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""fotarel-cli --dry-run against `exiftool -q -p '$DateTimeOriginal'` on the same mixed files.

Usage: bench/cli_vs_exiftool.py FOTAREL_CLI [--files 2000] [--rounds 3] [--work DIR]

Builds a folder of FILES camera files, the formats corpus (RAW, HEIF, video, PNG, WebP, TIFF)
and the JPEG corpus in turn under distinct names, linked rather than copied. Then times, with
the files in the page cache, fotarel-cli --dry-run over the folder (it reads every capture
time and plans every name, copying nothing) and exiftool printing DateTimeOriginal of the same
folder, ROUNDS times each. Prints the median times and how many times faster fotarel-cli is;
the goal is 20 or more. Needs exiftool (Debian's libimage-exiftool-perl).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.path.join(HERE, "..", "..", "shared", "corpus")
CORPORA = [os.path.join(SHARED, "formats"), os.path.join(SHARED, "exif-samples")]
GOAL = 20.0


def corpus_files():
    files = []
    for corpus in CORPORA:
        for root, _, names in os.walk(corpus):
            files += [os.path.join(root, n) for n in names
                      if not n.endswith((".md", ".tsv", ".txt"))]
    return sorted(files)


def link(src, dst):
    try:
        os.link(src, dst)
    except OSError:  # another file system, or links refused: a symbolic link then
        os.symlink(os.path.abspath(src), dst)


def make_input(folder, count):
    if os.path.isdir(folder) and len(os.listdir(folder)) == count:
        return
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    files = corpus_files()
    for i in range(count):
        src = files[i % len(files)]
        link(src, os.path.join(folder, "%05d_%s" % (i, os.path.basename(src))))


def timed(cmd):
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start, done.stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--files", type=int, default=2000)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--work", default="/tmp/fotarel-bench-exiftool")
    a = ap.parse_args()
    if shutil.which("exiftool") is None:
        sys.exit("exiftool not found: apt-get install libimage-exiftool-perl")

    src = os.path.join(a.work, "in-%d" % a.files)
    out = os.path.join(a.work, "out")
    make_input(src, a.files)
    os.makedirs(out, exist_ok=True)
    fotarel = [a.cli, "--dry-run", src, out]
    exiftool = ["exiftool", "-q", "-p", "$DateTimeOriginal", src]
    timed(fotarel)  # warms the page cache and shows the folder reads
    fotarel_times, exiftool_times = [], []
    for _ in range(a.rounds):
        t, log = timed(fotarel)
        fotarel_times.append(t)
        t, dates = timed(exiftool)
        exiftool_times.append(t)
    named = sum(1 for line in log.decode("utf-8", "replace").splitlines()
                if "-->" in line and "No EXIF found" not in line)
    dated = sum(1 for line in dates.splitlines() if line.strip())

    f, e = statistics.median(fotarel_times), statistics.median(exiftool_times)
    print("files %d (%d from the corpora), rounds %d" % (a.files, len(corpus_files()), a.rounds))
    print("fotarel-cli --dry-run  median %.3f s  (min %.3f, max %.3f), %d files named"
          % (f, min(fotarel_times), max(fotarel_times), named))
    print("exiftool -p            median %.3f s  (min %.3f, max %.3f), %d dates printed"
          % (e, min(exiftool_times), max(exiftool_times), dated))
    print("per file               %.1f us against %.1f us" % (f / a.files * 1e6, e / a.files * 1e6))
    print("fotarel-cli is %.1f times as fast (goal: %.0f or more): %s"
          % (e / f, GOAL, "met" if e / f >= GOAL else "NOT MET"))
    return 0 if e / f >= GOAL else 1


if __name__ == "__main__":
    sys.exit(main())
