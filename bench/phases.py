"""Where the time of one silent install goes, read from the run's log.

The setup program's log (/LOG=file) stamps every line with the time in
milliseconds. Given the log and the wall-clock times at which the process was
started and ended, prints the phases: Wine and program start-up until the
log's first line, each action of the run (with the wait for the product
package and the uninstaller copy split out), and the end until the process
has gone."""
import datetime
import re
import sys

LINE = re.compile(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) \[\d+\] (.*)$")


def entries(path):
    with open(path, encoding="utf-8-sig", errors="replace") as f:
        for line in f:
            m = LINE.match(line.rstrip("\r\n"))
            if m:
                stamp = datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S.%f").timestamp()
                yield stamp, m.group(2)


def phases(log_path, started, ended):
    """(name, seconds) in order; started and ended are epoch seconds."""
    out = []
    marks = []
    seen_status = False
    for stamp, text in entries(log_path):
        if not marks:
            marks.append(("start-up until the log opens", started))
            marks.append(("start-up: switches, checks, languages", stamp))
        if text.startswith("Action: "):
            marks.append((text[len("Action: "):], stamp))
            seen_status = False
        elif text.startswith("Checking the product package"):
            marks.append(("waiting for the product package to be verified", stamp))
        elif text.startswith("Status: "):
            # The first status of an action names it; later ones split it.
            if seen_status:
                marks.append(("  " + text[len("Status: "):], stamp))
            seen_status = True
            continue
        elif text.startswith("The run is over") or text.startswith("The run was stopped"):
            marks.append(("end of the run until the process is gone", stamp))
    marks.append(("", ended))
    for (name, t0), (_, t1) in zip(marks, marks[1:]):
        out.append((name, t1 - t0))
    return out


def print_phases(rows):
    total = sum(s for _, s in rows) or 1
    for name, seconds in rows:
        print(f"  {name:<58} {seconds * 1000:8.0f} ms {100 * seconds / total:5.1f} %")


if __name__ == "__main__":
    print_phases(phases(sys.argv[1], float(sys.argv[2]), float(sys.argv[3])))
