# SPDX-License-Identifier: GPL-3.0-or-later
"""The cold and slow parts of bench/compare: inputs on file systems of their own, read from
their disk and not from the page cache, each row against the limit its work cannot beat.

card   the camera photos on an ext4 card image, on a loop device of its own with direct I/O
       to its backing file, mounted read-only and mounted again before every run, so that
       every run reads from the device. First with the device's reads throttled to 60 MB/s
       and 2,000 a second (cgroup v2 io.max where the machine has it, v1 blkio.throttle.*
       otherwise), as a card in a reader, then the same rows without the throttle.
fuse   the same photos on exFAT and FAT images mounted through FUSE (exfat-fuse, fusefat),
       as desktops mount cards, mounted again before every run.
video  ten videos of 1.4-1.9 GB on an ext4 image of their own, mounted again before every
       run, copied into the work folder's file system.

The limits: `cat` of every file for a copy; one 16 KiB O_DIRECT read of each file for the
dates alone; the copy alone for the copy with --backup and for the floor of --verify, the copy
followed by one more O_DIRECT read of every photo (with --backup too: the card is read once
more for the copies in both folders); and for the videos the O_DIRECT write of the same bytes,
with no reading at all, and for their --verify its floor: a direct read of every video beside
the direct write, then a direct read of every video beside one of every copy. bench/direct_io does the direct
reads and writes. Every run of a round goes in a new shuffled order into empty output folders,
with the disks flushed before it.
"""
import os
import random
import shutil
import statistics
import subprocess
import time

GNU_TIME = "/usr/bin/time"
CARD_BPS = 60_000_000
CARD_IOPS = 2000
VIDEOS = 10
VIDEO_BYTES = (1_400_000_000, 1_900_000_000)


def sh(*args, check=True):
    p = subprocess.run(list(args), capture_output=True, text=True)
    if check and p.returncode != 0:
        raise RuntimeError("`%s` failed: %s" % (" ".join(args), p.stderr.strip()))
    return p


def q(path):
    return "'" + path.replace("'", "'\\''") + "'"


# ---- volumes ---------------------------------------------------------------------------

class Volume:
    """A file system in an image file, on a loop device of its own with direct I/O to the
    image: once it is unmounted, nothing it read stays in any page cache, so that every mount
    starts cold. KIND is ext4 (the kernel's), exfat (exfat-fuse) or fat (fusefat)."""

    TOOLS = {"ext4": ("mkfs.ext4", None), "exfat": ("mkfs.exfat", "mount.exfat-fuse"),
             "fat": ("mkfs.vfat", "fusefat")}

    def __init__(self, image, kind, mountpoint):
        self.image, self.kind, self.mnt = image, kind, mountpoint
        self.device = None

    def missing(self):
        return [t for t in self.TOOLS[self.kind] if t and not shutil.which(t)]

    def make(self, size, shape, fill):
        """The image of SIZE bytes, filled by FILL(mountpoint); kept while SHAPE is the same."""
        stamp = self.image + ".done"
        if os.path.exists(stamp) and open(stamp).read() == shape:
            return
        if os.path.exists(stamp):
            os.remove(stamp)
        with open(self.image, "wb") as f:
            f.truncate(size)
        self.attach()
        if self.kind == "ext4":
            # Inode tables written now, not by a kernel thread in the middle of the runs.
            sh("mkfs.ext4", "-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0",
               self.device)
        elif self.kind == "exfat":
            sh("mkfs.exfat", self.device)
        else:
            sh("mkfs.vfat", "-F", "32", self.device)
        self.mount(writable=True)
        fill(self.mnt)
        self.detach()
        with open(stamp, "w") as f:
            f.write(shape)

    def attach(self):
        if not self.device:
            self.device = sh("losetup", "--direct-io=on", "--find", "--show",
                             self.image).stdout.strip()
        return self.device

    def device_number(self):
        rdev = os.stat(self.attach()).st_rdev
        return "%d:%d" % (os.major(rdev), os.minor(rdev))

    def mount(self, writable=False):
        os.makedirs(self.mnt, exist_ok=True)
        self.attach()
        if self.kind == "ext4":
            sh("mount", "-o", "rw" if writable else "ro", self.device, self.mnt)
        elif self.kind == "exfat":
            sh("mount.exfat-fuse", "-o", "rw" if writable else "ro", self.device, self.mnt)
        else:
            sh("fusefat", "-o", "rw+" if writable else "ro", self.device, self.mnt)

    def unmount(self):
        if os.path.ismount(self.mnt):
            sh("umount", self.mnt)
            # A FUSE server may still hold the device for a moment after the unmount.
            for _ in range(100):
                if not os.path.ismount(self.mnt):
                    break
                time.sleep(0.05)

    def cold(self):
        """Mounted again, read-only: the first read of every file comes from the device. A
        process that copied the mount into a mount table of its own (as tests do) keeps the
        file system, and its cached pages, alive through the unmount: every file's pages are
        let go of too."""
        self.unmount()
        self.mount()
        for root, _, files in os.walk(self.mnt):
            for name in files:
                try:
                    fd = os.open(os.path.join(root, name), os.O_RDONLY)
                except OSError:
                    continue
                os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
                os.close(fd)

    def detach(self):
        self.unmount()
        if self.device:
            for _ in range(50):  # a FUSE server that has just let the device go
                if sh("losetup", "-d", self.device, check=False).returncode == 0:
                    break
                time.sleep(0.1)
            self.device = None


class Throttle:
    """Reads from one device, at most BPS bytes and IOPS reads a second, for the processes put
    into it: a cgroup of the io controller of cgroup v2 where the machine has it, else of v1's
    blkio controller."""

    def __init__(self, device_number, bps, iops, name="fotarel-card"):
        self.path = None
        v2 = self.v2_root()
        if v2:
            with open(os.path.join(v2, "cgroup.subtree_control"), "w") as f:
                f.write("+io")
            self.path = os.path.join(v2, name)
            os.makedirs(self.path, exist_ok=True)
            with open(os.path.join(self.path, "io.max"), "w") as f:
                f.write("%s rbps=%d riops=%d" % (device_number, bps, iops))
            self.how = "cgroup v2 io.max"
        elif os.path.exists("/sys/fs/cgroup/blkio/blkio.throttle.read_bps_device"):
            self.path = os.path.join("/sys/fs/cgroup/blkio", name)
            os.makedirs(self.path, exist_ok=True)
            for knob, value in (("read_bps_device", bps), ("read_iops_device", iops)):
                with open(os.path.join(self.path, "blkio.throttle." + knob), "w") as f:
                    f.write("%s %d" % (device_number, value))
            self.how = "cgroup v1 blkio.throttle.read_bps_device and read_iops_device"

    @staticmethod
    def v2_root():
        for root in ("/sys/fs/cgroup", "/sys/fs/cgroup/unified"):
            try:
                if "io" in open(os.path.join(root, "cgroup.controllers")).read().split():
                    return root
            except OSError:
                pass
        return None

    def join(self):
        """Puts the calling process into the cgroup (for a child, before its exec)."""
        with open(os.path.join(self.path, "cgroup.procs"), "w") as f:
            f.write(str(os.getpid()))

    def remove(self):
        if self.path:
            os.rmdir(self.path)


# ---- rows and rounds -------------------------------------------------------------------

class Row:
    """One command, timed against the row named LIMIT of the same round (none: a limit)."""

    def __init__(self, label, cmd, cwd=None, limit=None, shell=False):
        self.label, self.cmd, self.cwd, self.limit, self.shell = label, cmd, cwd, limit, shell
        self.times, self.ratios, self.peak, self.failed = [], [], 0, 0


def timed(row, join=None):
    """(seconds, peak RSS KiB, exit status) of ROW's command, in the throttle JOIN when given."""
    cmd = ["/bin/sh", "-c", row.cmd] if row.shell else list(row.cmd)
    report = None
    if os.access(GNU_TIME, os.X_OK):
        report = "/tmp/fotarel-card-rss-%d" % os.getpid()
        cmd = [GNU_TIME, "-q", "-f", "%M", "-o", report] + cmd
    start = time.perf_counter()
    p = subprocess.run(cmd, cwd=row.cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, preexec_fn=join)
    seconds = time.perf_counter() - start
    peak = 0
    if report:
        text = open(report).read().split()
        os.remove(report)
        peak = int(text[-1]) if text and text[-1].isdigit() else 0
    return seconds, peak, p.returncode


def measure(rows, rounds, before, log, join=None):
    """ROWS in ROUNDS shuffled rounds, BEFORE() ahead of every run."""
    for n in range(rounds):
        order = rows[:]
        random.shuffle(order)
        got = {}
        for row in order:
            before()
            seconds, peak, status = timed(row, join)
            row.failed += status != 0
            row.times.append(seconds)
            row.peak = max(row.peak, peak)
            got[row.label] = seconds
        for row in rows:
            if row.limit:
                row.ratios.append(got[row.label] / got[row.limit])
        log("  round %d/%d done" % (n + 1, rounds))


def table(title, rows, note=""):
    lines = ["### " + title, ""] + ([note, ""] if note else [])
    lines += ["| row | median s | × its limit | limit | peak RSS MiB |", "|---|---:|---:|---|---:|"]
    for r in rows:
        label = r.label + (" (exit ≠ 0 in %d runs)" % r.failed if r.failed else "")
        ratio = "%.2f" % statistics.median(r.ratios) if r.ratios else "limit"
        lines.append("| %s | %.3f | %s | %s | %.1f |" % (label, statistics.median(r.times), ratio,
                                                       r.limit or "", r.peak / 1024))
    return lines + [""]


def load():
    return open("/proc/loadavg").read().split()[:3]


# ---- what fotarel-cli takes ------------------------------------------------------------

def takes(cli, option):
    p = subprocess.run([cli, "--help"], capture_output=True, text=True)
    return option in p.stdout


# ---- the card --------------------------------------------------------------------------

def photo_rows(a, src, out, backup, peers=True):
    """The copy and dates rows of photos in SRC, into OUT (and BACKUP)."""
    cli, direct = a.cli, a.direct_io
    cat, copy = "cat of every file", "fotarel-cli --fallback"
    heads = "one 16 KiB O_DIRECT read of each file"
    rows = [Row(cat, "cat -- * >/dev/null", src, shell=True),
            Row(copy, [cli, "--fallback", src, out], limit=cat)]
    if takes(cli, "--verify"):
        # The floor of a verification that reads the photos again from the card past its
        # cache: the copy, then one more read of every photo from the device.
        floor = copy + ", then every photo read again (O_DIRECT)"
        rows.append(Row(floor, "%s --fallback %s %s && %s reads %s" % (q(cli), q(src), q(out),
                                                                     q(direct), q(src)),
                        limit=copy, shell=True))
        rows.append(Row(copy + " --verify", [cli, "--fallback", "--verify", src, out],
                        limit=floor))
        if a.baseline:
            rows.append(Row("baseline " + copy + " --verify",
                            [a.baseline, "--fallback", "--verify", src, out], limit=floor))
    if takes(cli, "--backup"):
        backed = copy + " --backup=SECOND"
        rows.append(Row(backed, [cli, "--fallback", "--backup=" + backup, src, out], limit=copy))
        if takes(cli, "--verify"):
            # With a backup the card is still read once more, for the copies in both folders.
            floor = backed + ", then every photo read again (O_DIRECT)"
            rows.append(Row(floor, "%s --fallback --backup=%s %s %s && %s reads %s" % (
                q(cli), q(backup), q(src), q(out), q(direct), q(src)), limit=backed, shell=True))
            rows.append(Row(backed + " --verify", [cli, "--fallback", "--verify",
                                                   "--backup=" + backup, src, out], limit=floor))
            if a.baseline:
                rows.append(Row("baseline " + backed + " --verify",
                                [a.baseline, "--fallback", "--verify", "--backup=" + backup, src,
                                 out], limit=floor))
    rows += [Row(heads, [direct, "heads", src]),
             Row("fotarel-cli --fallback --dry-run", [cli, "--fallback", "--dry-run", src, out],
                 limit=heads)]
    if not peers:
        return rows
    rows.append(Row("cp -n + sync -f", "cp -n -- * %s && sync -f %s" % (q(out), q(out)), src,
                    cat, True))
    if shutil.which("rsync"):
        rows.append(Row("rsync -a + sync -f", "rsync -a %s/ %s/ && sync -f %s" % (q(src), q(out),
                                                                                 q(out)),
                        limit=cat, shell=True))
    if shutil.which("jhead"):
        rows.append(Row("jhead (cp -n, jhead -n, sync -f)",
                        "cp -n -- * %s && cd %s && jhead -q -n%%Y%%m%%d-%%f * && sync -f ." %
                        (q(out), q(out)), src, cat, True))
        rows.append(Row("jhead (dates)", "jhead * >/dev/null", src, heads, True))
    if shutil.which("exiftool"):
        rows.append(Row("exiftool -o (copy under the date, sync -f)",
                        "exiftool -q -q -o %s/ '-FileName<DateTimeOriginal' -d "
                        "'%%Y%%m%%d-%%%%f.%%%%e' %s && sync -f %s" % (q(out), q(src), q(out)),
                        limit=cat, shell=True))
        rows.append(Row("exiftool -T (dates)", "exiftool -q -q -T -DateTimeOriginal %s >/dev/null"
                        % q(src), limit=heads, shell=True))
    rows.append(Row("head -c 4096 of each file", "head -q -c 4096 -- * >/dev/null", src, heads,
                    True))
    return rows


def outputs(a, name):
    out, backup = os.path.join(a.work, name + "-out"), os.path.join(a.work, name + "-backup")

    def fresh():
        for folder in (out, backup):
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
        os.sync()
    return out, backup, fresh


def photo_volume(a, c, kind, count, log):
    vol = Volume(os.path.join(a.work, "%s.img" % kind), kind, os.path.join(a.work, kind))
    sources = c.camera_photos()
    size = sum(os.path.getsize(p) for p in sources) * (count // len(sources) + 1)

    def fill(mnt):
        log("%s: building %d photos" % (kind, count))
        c.build(os.path.join(mnt, "in"), count, sources)
        os.remove(os.path.join(mnt, "in.done"))
    vol.make(int(size * 1.1) + (256 << 20), "%s %d %d\n" % (kind, count, len(sources)), fill)
    return vol


def card_part(a, c, log):
    title = "Card: %d camera photos on a slow card and cold" % a.card_photos
    why = "not root" if os.geteuid() != 0 else None
    if not why and not os.access(a.direct_io, os.X_OK):
        why = "no %s: build the release preset first" % a.direct_io
    if why:
        return ["### " + title, "", "Skipped: %s." % why, ""]
    vol = photo_volume(a, c, "ext4", a.card_photos, log)
    out, backup, fresh = outputs(a, "card")
    lines, throttle = [], None
    try:
        vol.attach()
        throttle = Throttle(vol.device_number(), CARD_BPS, CARD_IOPS)
        src = os.path.join(vol.mnt, "in")

        def before():
            fresh()
            vol.cold()
        start = load()
        for throttled in (True, False):
            if throttled and not throttle.path:
                lines += ["### The slow card", "", "Skipped: no cgroup io or blkio controller.", ""]
                continue
            rows = photo_rows(a, src, out, backup, peers=not a.quick)
            log("card, %s: %d rounds of %d rows" % ("throttled" if throttled else "cold",
                                                    a.card_rounds, len(rows)))
            measure(rows, a.card_rounds, before, log, throttle.join if throttled else None)
            lines += table(
                "The slow card: reads at most %d MB/s and %d a second (%s)"
                % (CARD_BPS // 1_000_000, CARD_IOPS, throttle.how) if throttled else
                "The same card without the throttle, cold", rows)
        lines[:0] = ["## " + title, "",
                     "Loop device with direct I/O to its image, ext4, mounted read-only and again "
                     "before every run; outputs in the work folder. %d rounds. Load average at the "
                     "start %s, at the end %s." % (a.card_rounds, " ".join(start),
                                                   " ".join(load())), ""]
    finally:
        if throttle:
            throttle.remove()
        vol.detach()
        for folder in (out, backup):
            shutil.rmtree(folder, ignore_errors=True)
    return lines


def fuse_part(a, c, log):
    lines = ["## Cards through FUSE: %d camera photos, cold" % a.fuse_photos, ""]
    if os.geteuid() != 0:
        return lines + ["Skipped: not root.", ""]
    start = load()
    for kind, label in (("exfat", "exFAT (exfat-fuse)"), ("fat", "FAT32 (fusefat)")):
        vol = Volume(os.path.join(a.work, "%s.img" % kind), kind, os.path.join(a.work, kind))
        if vol.missing():
            lines += ["### " + label, "", "Skipped: %s not installed." % ", ".join(vol.missing()),
                      ""]
            continue
        vol = photo_volume(a, c, kind, a.fuse_photos, log)
        out, backup, fresh = outputs(a, kind)
        try:
            src = os.path.join(vol.mnt, "in")
            rows = photo_rows(a, src, out, backup, peers=False)
            rows.insert(2, Row("cp -n + sync -f", "cp -n -- * %s && sync -f %s" % (q(out), q(out)),
                               src, rows[0].label, True))

            def before():
                fresh()
                vol.cold()
            log("%s: %d rounds" % (label, a.card_rounds))
            measure(rows, a.card_rounds, before, log)
            lines += table(label, rows)
        finally:
            vol.detach()
            for folder in (out, backup):
                shutil.rmtree(folder, ignore_errors=True)
    return lines + ["Load average at the start %s, at the end %s." % (" ".join(start),
                                                                      " ".join(load())), ""]


# ---- big videos ------------------------------------------------------------------------

def video_sizes():
    low, high = VIDEO_BYTES
    # Odd sizes: no video ends on a block.
    return [low + (high - low) * k // (VIDEOS - 1) + 1234 * k + 7 for k in range(VIDEOS)]


def fill_videos(c, folder, log):
    """Camera-like videos: a real one's boxes, then a free box as large as the recording."""
    head = open(os.path.join(c.CORPUS, "formats", "FLIR_thermal.mp4"), "rb").read()
    block = os.urandom(64 << 20)
    os.makedirs(folder)
    for k, size in enumerate(video_sizes()):
        path = os.path.join(folder, "VID_%04d.MP4" % (k + 1))
        log("video: writing %s (%d bytes)" % (path, size))
        with open(path, "wb") as f:
            f.write(head)
            pad = size - len(head)  # under 4 GiB: a box of 32-bit size
            f.write(pad.to_bytes(4, "big") + b"free")
            left = pad - 8
            while left > 0:
                f.write(block[:min(left, len(block))])
                left -= min(left, len(block))
        t = 1_500_000_000 + k * 3600
        os.utime(path, (t, t))


def video_part(a, c, log):
    title = "## Big videos: %d files of 1.4-1.9 GB, cold" % VIDEOS
    if os.geteuid() != 0 or not os.access(a.direct_io, os.X_OK):
        return [title, "", "Skipped: needs root and bench/direct_io (the release preset).", ""]
    vol = Volume(os.path.join(a.work, "video.img"), "ext4", os.path.join(a.work, "video"))
    total = sum(video_sizes())
    vol.make(total + (1 << 30), "videos %d\n" % total,
             lambda mnt: fill_videos(c, os.path.join(mnt, "in"), log))
    out, _, fresh = outputs(a, "video")
    src = os.path.join(vol.mnt, "in")
    write = "O_DIRECT write of the same bytes"
    rows = [Row(write, [a.direct_io, "write", src, out]),
            Row("fotarel-cli --fallback", [a.cli, "--fallback", src, out], limit=write),
            Row("cp -n + sync -f", "cp -n -- * %s && sync -f %s" % (q(out), q(out)), src, write,
                True),
            Row("O_DIRECT copy (read and write)", [a.direct_io, "copy", src, out], limit=write),
            # Input and output share the machine's disk: reading and writing at once is the
            # most a copy can overlap.
            Row("O_DIRECT read of every file beside the O_DIRECT write",
                "%s reads %s & %s write %s %s; wait" % (q(a.direct_io), q(src), q(a.direct_io),
                                                         q(src), q(out)), limit=write, shell=True)]
    if takes(a.cli, "--verify"):
        # The floor of a verification on the same disks: that copy, then every video read
        # again beside every copy read back.
        floor = "the direct read beside the write, then every video beside its copy read (O_DIRECT)"
        d = q(a.direct_io)
        rows += [Row(floor, "%s reads %s & %s write %s %s; wait; %s reads %s & %s reads %s; wait"
                     % (d, q(src), d, q(src), q(out), d, q(src), d, q(out)), limit=write,
                     shell=True),
                 Row("fotarel-cli --fallback --verify", [a.cli, "--fallback", "--verify", src, out],
                     limit=floor)]
        if a.baseline:
            rows.append(Row("baseline fotarel-cli --fallback --verify",
                            [a.baseline, "--fallback", "--verify", src, out], limit=floor))
    start = load()
    try:
        def before():
            fresh()
            vol.cold()
        log("video: %d rounds" % a.card_rounds)
        measure(rows, a.card_rounds, before, log)
    finally:
        vol.detach()
        shutil.rmtree(out, ignore_errors=True)
    return [title, "", "The videos on an ext4 image of their own (loop device with direct I/O, "
            "mounted again before every run), copied into the work folder's file system; %d "
            "rounds. Load average at the start %s, at the end %s." % (
                a.card_rounds, " ".join(start), " ".join(load())), ""] + table("Videos", rows)
