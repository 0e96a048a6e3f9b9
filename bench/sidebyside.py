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
not come within the timeout in at least half of the measurements."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--prefix", required=True)
    ap.add_argument("--tree", required=True)
    ap.add_argument("--yavo", required=True)
    ap.add_argument("--nsis", required=True)
    ap.add_argument("--windows", type=int, default=3, help="window measurements of each")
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
    return 0


if __name__ == "__main__":
    sys.exit(main())
