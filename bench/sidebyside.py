"""Runs the two installers of the side-by-side benchmark under Wine, one after
the other in each round, and prints their figures and the ratios.

Each silent install goes to a fresh folder (the previous one and the uninstall
registration are removed before the round, outside the timing). Wall time runs
from starting the Wine process to its end; peak RSS is the process's own
high-water mark; peak private memory is the largest anonymous resident size
(RssAnon) seen while sampling every few milliseconds. The first-window time
runs from start until a visible window of the process is on the display; the
wizard-window time until its wizard is (the setup program shows its language
dialog first, which is answered with Enter at once). Either is nan when it did
not come within the timeout in at least half of the measurements.

The update figure: in each round both are installed afresh (not timed), then
the second run over that installation is timed: the setup program's silent
update with its backup archive, and NSIS installing over its own installation
(what a user of NSIS runs to update). One more update with the setup
program's log gives the backup's share; the archive's size is compared with
the same files deflated whole at zlib's default level, which is what the
setup program wrote before it compressed on all cores."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
import zlib

import phases

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"


def status_kib(pid, field):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def wine(*args, **kw):
    return subprocess.run(["wine", *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def timed_run(argv):
    """Wall seconds, exit status, peak RSS and sampled peak private KiB."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    private = 0
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        private = max(private, status_kib(proc.pid, "RssAnon"))
        time.sleep(0.004)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return wall, proc.returncode, usage.ru_maxrss, private


def visible_windows(pid):
    """The ids of the visible X windows of a process, in xdotool's order."""
    try:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=5).stdout
    except subprocess.TimeoutExpired:
        return []
    return out.split()


def window_times(argv, language_dialog, timeout=30.0):
    """Seconds from start until the first visible window of the process, and
    until its first visible wizard window; None for what did not come within
    timeout. With language_dialog the first window is the setup program's
    language dialog: Enter is pressed in it at once (and again every second
    while it stays up), and the wizard is the next visible window that is not
    that dialog. Otherwise the first window is the wizard."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    first = wizard = None
    dialog = None
    pressed = 0.0
    try:
        while time.perf_counter() - start < timeout and proc.poll() is None:
            found = visible_windows(proc.pid)
            now = time.perf_counter() - start
            if found and first is None:
                first = now
                if not language_dialog:
                    wizard = now
                    break
                dialog = found[0]
            if dialog is not None:
                others = [w for w in found if w != dialog]
                if others:
                    wizard = now
                    break
                if dialog in found and now - pressed >= 1.0:
                    subprocess.run(["xdotool", "key", "--window", dialog, "Return"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, timeout=5)
                    pressed = now
            time.sleep(0.01)
    finally:
        proc.kill()
        proc.wait()
    return first, wizard


def tree_bytes(root):
    total = files = 0
    for folder, _, names in os.walk(root):
        for n in names:
            total += os.path.getsize(os.path.join(folder, n))
            files += 1
    return total, files


def median_or_nan(values):
    """The median of the measurements; one that timed out counts as longer
    than any other, and nan when at least half timed out."""
    if not values:
        return float("nan")
    ordered = sorted(values, key=lambda v: float("inf") if v is None else v)
    mid = ordered[(len(ordered) - 1) // 2:len(ordered) // 2 + 1]
    if any(v is None for v in mid):
        return float("nan")
    return sum(mid) / len(mid)


def ratio(a, b):
    return a / b if b and b == b else float("nan")


def backup_seconds(log_path):
    """Seconds from the status "Backing up ..." to the next status: the time
    the backup archive took (the texts are the English ones)."""
    start = None
    for stamp, text in phases.entries(log_path):
        if start is None and text.startswith("Status: Backing up"):
            start = stamp
        elif start is not None and text.startswith("Status: "):
            return stamp - start
    return float("nan")


def deflated_whole_bytes(folder, skip):
    """The Deflate data of every file under folder (but skip) at zlib's
    default level, one stream per file: the archive's size before."""
    total = 0
    for root, dirs, names in os.walk(folder):
        dirs[:] = [d for d in dirs if os.path.join(root, d) != skip]
        for n in names:
            with open(os.path.join(root, n), "rb") as f:
                c = zlib.compressobj(6, zlib.DEFLATED, -15)
                total += len(c.compress(f.read())) + len(c.flush())
    return total


def measure_updates(rounds, installers, drive, bench_dir, clean):
    """Medians of the timed second runs, and, from one more logged update of
    the setup program: its wall time, the backup's seconds, the archive's
    bytes and the bytes the same files took before."""
    updates = {
        "YAVO": installers["YAVO"][0][:3] + ["/UPDATE", "/SILENT"],
        "NSIS": installers["NSIS"][0],
    }
    walls = {k: [] for k in installers}
    for r in range(rounds):
        order = list(installers) if r % 2 == 0 else list(reversed(installers))
        for name in order:
            clean(name)
            wall, code, _, _ = timed_run(installers[name][0])
            if code != 0:
                print(f"{name} did not install (exit {code})")
                return None
            wall, code, _, _ = timed_run(updates[name])
            print(f"round {r + 1} {name} over its installation: {wall:.3f} s, exit {code}", flush=True)
            if code != 0:
                return None
            walls[name].append(wall)
    clean("YAVO")
    timed_run(installers["YAVO"][0])
    folder = os.path.join(drive, installers["YAVO"][1])
    backup = os.path.join(folder, "!Backup")
    before = deflated_whole_bytes(folder, backup)
    log = os.path.join(bench_dir, "yavo-update-log.txt")
    if os.path.exists(log):
        os.remove(log)
    started = time.time()
    wall, code, _, _ = timed_run(updates["YAVO"] + [r"/LOG=C:\bench\yavo-update-log.txt"])
    archive = sum(os.path.getsize(os.path.join(backup, n)) for n in os.listdir(backup)) if os.path.isdir(backup) else 0
    rows = phases.phases(log, started, time.time())
    for name in installers:
        clean(name)
    return {k: statistics.median(v) for k, v in walls.items()}, wall, backup_seconds(log), archive, before, rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--prefix", required=True)
    ap.add_argument("--tree", required=True)
    ap.add_argument("--yavo", required=True)
    ap.add_argument("--nsis", required=True)
    ap.add_argument("--windows", type=int, default=3, help="window measurements of each")
    ap.add_argument("--updates", type=int, default=None, help="update rounds (default: --rounds)")
    a = ap.parse_args()

    drive = os.path.join(a.prefix, "drive_c")
    bench_dir = os.path.join(drive, "bench")
    os.makedirs(bench_dir, exist_ok=True)
    for name, exe in (("yavo", a.yavo), ("nsis", a.nsis)):
        shutil.copy(exe, os.path.join(bench_dir, name + ".exe"))
    installers = {
        "YAVO": (["wine", r"C:\bench\yavo.exe", r"/AUTO=C:\Apps\YAVO", "/SILENT"], "Apps/YAVO", "YAVO"),
        "NSIS": (["wine", r"C:\bench\nsis.exe", "/S", r"/D=C:\Apps\YAVO-NSIS"], "Apps/YAVO-NSIS", "YAVO-NSIS"),
    }
    payload, files = tree_bytes(a.tree)
    results = {k: [] for k in installers}

    def clean(name):
        _, folder, key = installers[name]
        shutil.rmtree(os.path.join(drive, folder), ignore_errors=True)
        wine("reg", "delete", UNINSTALL_KEY + "\\" + key, "/f")

    wine("cmd", "/c", "exit")  # the prefix's processes are up before the first round
    for r in range(a.rounds):
        order = list(installers) if r % 2 == 0 else list(reversed(installers))
        for name in order:
            clean(name)
            argv, folder, _ = installers[name]
            wall, code, rss, private = timed_run(argv)
            got, got_files = tree_bytes(os.path.join(drive, folder))
            results[name].append((wall, rss, private))
            print(f"round {r + 1} {name}: {wall:.3f} s, exit {code}, peak RSS {rss / 1024:.1f} MiB, "
                  f"peak private {private / 1024:.1f} MiB, {got_files} files", flush=True)
            if code != 0 or got_files < files:
                print(f"{name} did not install the tree (exit {code}, {got_files} of {files} files)")
                return 1
    for name in installers:
        clean(name)

    # One more silent install of the setup program with its log, which
    # stamps every line: where its time goes.
    log = os.path.join(bench_dir, "yavo-log.txt")
    if os.path.exists(log):
        os.remove(log)
    started = time.time()
    timed_run(installers["YAVO"][0] + [r"/LOG=C:\bench\yavo-log.txt"])
    phases_of_run = phases.phases(log, started, time.time())
    clean("YAVO")

    update = measure_updates(a.rounds if a.updates is None else a.updates, installers, drive, bench_dir, clean)
    if update is None:
        return 1

    paint = {k: [] for k in installers}
    wizard = {k: [] for k in installers}
    for r in range(a.windows):
        for name in installers:
            first, shown = window_times(["wine", installers[name][0][1]], language_dialog=name == "YAVO")
            paint[name].append(first)
            wizard[name].append(shown)
            # A killed installer can leave its Wine processes behind for a moment.
            time.sleep(1)

    print()
    print("where one silent install of the setup program spends its time (from its log):")
    phases.print_phases(phases_of_run)

    sizes = {"YAVO": os.path.getsize(a.yavo), "NSIS": os.path.getsize(a.nsis)}
    mib = 1 << 20
    print()
    print(f"tree: {files} files, {payload / 1e6:.2f} MB ({payload / mib:.1f} MiB); {a.rounds} rounds")
    print(f"{'':6} {'size MB':>9} {'wall min s':>11} {'wall med s':>11} {'peak RSS MiB':>13} "
          f"{'peak private MiB':>17} {'first window s':>15} {'wizard window s':>16}")
    med = {}
    for name in installers:
        walls = [x[0] for x in results[name]]
        rss = max(x[1] for x in results[name]) / 1024
        private = max(x[2] for x in results[name]) / 1024
        window = median_or_nan(paint[name])
        shown = median_or_nan(wizard[name])
        med[name] = (sizes[name], statistics.median(walls), rss, private, window, shown)
        print(f"{name:6} {sizes[name] / 1e6:9.2f} {min(walls):11.3f} {statistics.median(walls):11.3f} "
              f"{rss:13.1f} {private:17.1f} {window:15.3f} {shown:16.3f}")
    y, n = med["YAVO"], med["NSIS"]
    print()
    print(f"size ratio YAVO/NSIS:            {y[0] / n[0]:.3f}  (target <= 0.95)")
    print(f"silent install time ratio (med): {y[1] / n[1]:.3f}  (target <= 0.80)")
    print(f"peak private - payload:          {y[3] - payload / mib:+.1f} MiB  (target <= +16 MiB)")
    print(f"first window ratio (med):        {ratio(y[4], n[4]):.3f}")
    print(f"wizard window ratio (med):       {ratio(y[5], n[5]):.3f}")

    medians, wall, backup, archive, before, rows = update
    print()
    print("where one silent update of the setup program spends its time (from its log):")
    phases.print_phases(rows)
    print()
    print(f"update over an installation (med): YAVO {medians['YAVO']:.3f} s, NSIS {medians['NSIS']:.3f} s")
    print(f"update / fresh install (med):    {medians['YAVO'] / y[1]:.3f}  (target <= 2.0)")
    print(f"update time ratio YAVO/NSIS:     {ratio(medians['YAVO'], medians['NSIS']):.3f}")
    print(f"backup's share of the update:    {backup:.3f} s of {wall:.3f} s ({100 * backup / wall:.1f} %)")
    print(f"backup archive:                  {archive / 1e6:.2f} MB; {ratio(archive, before):.3f} of the "
          f"{before / 1e6:.2f} MB the files take deflated whole at the default level  (target <= 1.10)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
