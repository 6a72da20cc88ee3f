#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A card import by fotarel-cli (--recursive --folders year/month) against cp of the same tree.

Usage: bench/import_vs_cp.py FOTAREL_CLI [--files 10000] [--folders 10] [--rounds 5] [--work DIR]

Builds a card-like tree of FILES photos (the corpus copied under distinct names) spread over
FOLDERS camera folders below DCIM/, then times, in turn, with the files in the page cache:
  fotarel-cli -r --folders year/month --fallback   (every photo copied, as cp copies them)
  the same run again into the filled folder          (every photo already there)
  cp -rn of the tree, then sync -f of the output     (the flush that fotarel-cli makes too)
Prints the median times, the ratio to cp and the peak memory of fotarel-cli.
"""
import argparse
import os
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


def make_card(card, count, folders):
    marker = os.path.join(card, ".made-%d-%d" % (count, folders))
    if os.path.exists(marker):
        return
    shutil.rmtree(card, ignore_errors=True)
    photos = corpus_photos()
    for i in range(count):
        folder = os.path.join(card, "DCIM", "%dCANON" % (100 + i % folders))
        os.makedirs(folder, exist_ok=True)
        src = photos[i % len(photos)]
        shutil.copyfile(src, os.path.join(folder, "%05d_%s" % (i, os.path.basename(src))))
    open(marker, "w").close()


def timed(cmd, **kw):
    start = time.perf_counter()
    subprocess.run(cmd, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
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
        os.dup2(fd, 2)
        os.execv(cmd[0], cmd)
    _, _, usage = os.wait4(pid, 0)
    return usage.ru_maxrss


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--files", type=int, default=10000)
    ap.add_argument("--folders", type=int, default=10)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--work", default="/tmp/fotarel-import-bench")
    a = ap.parse_args()

    card = os.path.join(a.work, "card")
    make_card(card, a.files, a.folders)
    out1, out2 = os.path.join(a.work, "out-fotarel"), os.path.join(a.work, "out-cp")
    import_cmd = [a.cli, "-r", "--folders", "year/month", "--fallback", card, out1]
    subprocess.run("cat $(find %s -type f) > /dev/null" % card, shell=True)  # page cache

    first, again, cp = [], [], []
    for _ in range(a.rounds):
        fresh(out1)
        first.append(timed(import_cmd))
        again.append(timed(import_cmd))
        fresh(out2)
        cp.append(timed("cp -rn DCIM %s && sync -f %s" % (out2, out2), shell=True, cwd=card))
    copied = sum(len(files) for _, _, files in os.walk(out1))
    f, g, c = statistics.median(first), statistics.median(again), statistics.median(cp)
    print("files %d in %d folders, rounds %d; copies made by fotarel-cli: %d"
          % (a.files, a.folders, a.rounds, copied))
    print("fotarel-cli import     median %.3f s  (min %.3f, max %.3f)" % (f, min(first), max(first)))
    print("fotarel-cli again      median %.3f s  (min %.3f, max %.3f)" % (g, min(again), max(again)))
    print("cp -rn + sync -f       median %.3f s  (min %.3f, max %.3f)" % (c, min(cp), max(cp)))
    print("ratio import / cp      %.2f" % (f / c))
    fresh(out1)
    print("peak memory of the import: %d KiB" % peak_rss_kib(import_cmd))
    shutil.rmtree(out1, ignore_errors=True)
    shutil.rmtree(out2, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
