#!/usr/bin/env python3
"""A batch run of many photos by fotarel-cli against `cp -n` of the same files, in one run.

Usage: bench/batch_vs_cp.py FOTAREL_CLI [--files 10000] [--rounds 5] [--work DIR]

Builds a folder of FILES photos (the corpus copied under distinct names), then times, in
turn, fotarel-cli --fallback (so that it copies every file, as cp does) into an empty folder
and `cp -n` of the same files into another empty folder followed by `sync -f` of that folder,
ROUNDS times, with the files in the page cache and nothing left to write back before each
timed run. fotarel-cli flushes its output folder's file system once before "Finished.", so it
is held against `cp -n` + `sync -f`; `cp -n` alone and the `sync -f` after it are shown too,
as the cost of the flush. Prints the median times, the ratios and the peak memory of
fotarel-cli at a tenth of the files and at all of them.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "..", "shared", "corpus", "exif-samples")


def corpus_photos():
    photos = []
    for root, _, files in os.walk(CORPUS):
        photos += [os.path.join(root, f) for f in files if f.lower().endswith((".jpg", ".jpeg"))]
    return sorted(photos)


def make_input(folder, count):
    os.makedirs(folder, exist_ok=True)
    if len(os.listdir(folder)) == count:
        return
    shutil.rmtree(folder)
    os.makedirs(folder)
    photos = corpus_photos()
    for i in range(count):
        src = photos[i % len(photos)]
        shutil.copyfile(src, os.path.join(folder, "%05d_%s" % (i, os.path.basename(src))))


def timed(cmd, **kw):
    start = time.perf_counter()
    subprocess.run(cmd, check=False, stdout=subprocess.DEVNULL, **kw)
    return time.perf_counter() - start


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    subprocess.run(["sync"])


def peak_rss_kib(cmd):
    pid = os.fork()
    if pid == 0:
        fd = os.open(os.devnull, os.O_WRONLY)
        os.dup2(fd, 1)
        os.execv(cmd[0], cmd)
    _, _, usage = os.wait4(pid, 0)
    return usage.ru_maxrss


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--files", type=int, default=10000)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--work", default="/tmp/fotarel-bench")
    a = ap.parse_args()

    src = os.path.join(a.work, "in-%d" % a.files)
    make_input(src, a.files)
    names = sorted(os.listdir(src))
    out1, out2 = os.path.join(a.work, "out-fotarel"), os.path.join(a.work, "out-cp")
    timed(["cat"] + [os.path.join(src, n) for n in names[:2000]])  # warm the page cache

    fotarel_times, cp_times, sync_times, cp_sync_times = [], [], [], []
    for _ in range(a.rounds):
        fresh(out1)
        fotarel_times.append(timed([a.cli, "--fallback", src, out1]))
        fresh(out2)
        copy = timed("cp -n -- * " + out2, shell=True, cwd=src)
        flush = timed(["sync", "-f", out2])
        cp_times.append(copy)
        sync_times.append(flush)
        cp_sync_times.append(copy + flush)
    copied = len(os.listdir(out1))
    if copied != len(names) or len(os.listdir(out2)) != len(names):
        print("not every file was copied: fotarel-cli %d, cp %d of %d"
              % (copied, len(os.listdir(out2)), len(names)))
        return 1

    def row(label, times):
        print("%-20s median %.3f s  (min %.3f, max %.3f)"
              % (label, statistics.median(times), min(times), max(times)))

    f, c = statistics.median(fotarel_times), statistics.median(cp_times)
    cs = statistics.median(cp_sync_times)
    print("files %d, rounds %d" % (a.files, a.rounds))
    row("fotarel-cli", fotarel_times)
    row("cp -n + sync -f", cp_sync_times)
    row("cp -n", cp_times)
    row("sync -f after cp -n", sync_times)
    print("ratio to cp -n + sync -f  %.2f" % (f / cs))
    print("ratio to cp -n            %.2f" % (f / c))

    small = os.path.join(a.work, "in-%d" % (a.files // 10))
    make_input(small, a.files // 10)
    for folder in (small, src):
        fresh(out1)
        print("peak memory, %6d files: %d KiB" % (len(os.listdir(folder)),
                                                  peak_rss_kib([a.cli, "--fallback", folder, out1])))
    shutil.rmtree(out1, ignore_errors=True)
    shutil.rmtree(out2, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
