#!/usr/bin/env python3
"""Whole sessions of the real program in a pseudo-terminal, every key typed
ahead, set against `ledger bal` on the same transactions.

Two sessions over a register of 900 entries in reverse date order:
  full     launch, date, load, sort, file summary, save, exit
  summary  launch, date, load, file summary, exit

For each session the program and `ledger bal` (on the journal that
meridux-export writes from the same register) run one after the other, pair
by pair, so that both meet the same load on a shared machine; the ratio of
each pair is taken and the median printed, with the peak resident memory of
the program. With --instructions each session also runs once under
valgrind's callgrind, whose total of executed instructions (Ir) does not
depend on the machine's load. Last, the program waits at the main menu for a
few seconds with no key pressed, and its wake-ups and CPU time there are
counted.

  bench/session.py --binary build-bench/meridux [--pairs 15] [--instructions]
"""

import argparse
import fcntl
import os
import pathlib
import pty
import re
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

HERE = pathlib.Path(__file__).resolve().parent
CONFIG = HERE.parent / "demo" / "MERIDUX.CFG"
ENTRIES = 900
TIMEOUT_SECONDS = 600.0

LAUNCH = "01-15-1990\r"
LOAD = "b" "y" "4" "BENCH\r"
SORT = "f" "\r"
FILE_SUMMARY = "e" "n" "0\r" "\r"
SAVE = "c" "y" "4" "SORTED\r"
EXIT = "x"

SESSIONS = {
    "full": LAUNCH + LOAD + SORT + FILE_SUMMARY + SAVE + EXIT,
    "summary": LAUNCH + LOAD + FILE_SUMMARY + EXIT,
}


def fail(message):
    print(f"session.py: {message}", file=sys.stderr)
    sys.exit(1)


def write_register(path):
    """900 entries from 12-30 back to 01-01, two or three a day, so that the
    sort has the most passes to make."""
    lines = ["01-15-1990", " 0 ", " 1900 ", " 90 ", f" {ENTRIES} "]
    accounts = "ABCEFGHIJKLMN"
    for i in range(1, ENTRIES + 1):
        day_of_year = (ENTRIES - i) * 360 // ENTRIES
        date = f"{day_of_year // 30 + 1:02d}-{day_of_year % 30 + 1:02d}"
        account = "D" if i % 10 == 0 else accounts[i % 13]
        name = f"PAYEE NUMBER {i}"
        lines.append(f"{date:<5}{1000 + i:>5} {name:<25} {account}* {i % 500}.25")
    path.write_bytes(("\r\n".join(lines) + "\r\n").encode("ascii"))


def in_date_order(path):
    rows = path.read_bytes().decode("latin-1").split("\r\n")[5:]
    rows = [r for r in rows if r]
    keys = [int(r[0:2]) * 31 + int(r[3:5]) for r in rows]
    return len(rows) == ENTRIES and keys == sorted(keys)


def start_on_pty(argv, cwd, env):
    """Starts argv on a new pseudo-terminal of 80x25, sized before the
    program can ask; returns its pid and the terminal's master side."""
    pid, master = pty.fork()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(cwd)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    return pid, master


def run_in_pty(argv, keys, cwd, env):
    """Runs argv on a new 80x25 pseudo-terminal with every key already
    waiting, reads all it writes until it ends; returns the wall time in
    seconds, the exit status and the peak RSS in KiB."""
    start = time.perf_counter()
    pid, master = start_on_pty(argv, cwd, env)
    os.write(master, keys.encode("ascii"))
    deadline = start + TIMEOUT_SECONDS
    while True:
        ready, _, _ = select.select([master], [], [], max(0.0, deadline - time.perf_counter()))
        if not ready:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            os.close(master)
            fail(f"{argv[0]} did not end within {TIMEOUT_SECONDS:.0f} s")
        try:
            if not os.read(master, 65536):
                break
        except OSError:  # EIO: the terminal's last holder has gone
            break
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(master)
    return elapsed, os.waitstatus_to_exitcode(status), usage.ru_maxrss


def read_until_quiet(master, quiet_seconds, limit_seconds):
    """Reads what the program writes until it has written nothing for
    quiet_seconds."""
    deadline = time.perf_counter() + limit_seconds
    while time.perf_counter() < deadline:
        ready, _, _ = select.select([master], [], [], quiet_seconds)
        if not ready:
            return
        os.read(master, 65536)
    fail("the program did not come to rest at the main menu")


def proc_numbers(pid):
    """Voluntary context switches (each a wake-up after a wait) and
    nanoseconds on the CPU."""
    status = pathlib.Path(f"/proc/{pid}/status").read_text()
    switches = int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", status, re.MULTILINE).group(1))
    on_cpu = int(pathlib.Path(f"/proc/{pid}/schedstat").read_text().split()[0])
    return switches, on_cpu


def idle_at_menu(binary, cwd, env, seconds):
    """Wake-ups per second and CPU microseconds while the program waits at
    the main menu with nothing to do."""
    pid, master = start_on_pty([binary], cwd, env)
    os.write(master, LAUNCH.encode("ascii"))
    read_until_quiet(master, 0.5, 30.0)
    switches0, cpu0 = proc_numbers(pid)
    time.sleep(seconds)
    switches1, cpu1 = proc_numbers(pid)
    os.write(master, EXIT.encode("ascii"))
    try:
        while os.read(master, 65536):
            pass
    except OSError:
        pass
    os.waitpid(pid, 0)
    os.close(master)
    return (switches1 - switches0) / seconds, (cpu1 - cpu0) / 1000


def run_ledger(ledger, journal):
    start = time.perf_counter()
    done = subprocess.run([ledger, "-f", str(journal), "bal"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        fail(f"ledger bal failed: {done.stderr.decode(errors='replace')}")
    return elapsed


class Workspace:
    def __init__(self, binary, export, term):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="meridux-session-"))
        shutil.copy(CONFIG, self.dir / "MERIDUX.CFG")
        write_register(self.dir / "BENCH.HOM")
        self.journal = self.dir / "bench.journal"
        # It warns of the dates that run backwards; the journal is written all the same.
        subprocess.run([str(export), "--config", str(self.dir / "MERIDUX.CFG"), "-o",
                        str(self.journal), str(self.dir / "BENCH.HOM")], check=True,
                       stderr=subprocess.DEVNULL)
        self.binary = str(binary)
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": term,
                    "LANG": "C.UTF-8", "HOME": str(self.dir)}

    def run(self, session, prefix=()):
        saved = self.dir / "SORTED.HOM"
        saved.unlink(missing_ok=True)
        argv = list(prefix) + [self.binary]
        elapsed, code, rss = run_in_pty(argv, SESSIONS[session], self.dir, self.env)
        if code != 0:
            fail(f"the {session} session ended with status {code}")
        if session == "full" and not (saved.exists() and in_date_order(saved)):
            fail("the full session did not save the register sorted")
        return elapsed, rss

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def timed_pairs(ws, session, pairs, ledger):
    ratios, ours, theirs = [], [], []
    ws.run(session)  # warms the caches; not counted
    run_ledger(ledger, ws.journal)
    for _ in range(pairs):
        elapsed, _ = ws.run(session)
        reference = run_ledger(ledger, ws.journal)
        ours.append(elapsed)
        theirs.append(reference)
        ratios.append(elapsed / reference)
    return statistics.median(ours), statistics.median(theirs), ratios


def peak_rss(ws, session):
    """In KiB. A child forked from this script starts with the script's own
    memory, which its peak would include; GNU time is a small process."""
    gnu_time = "/usr/bin/time"
    if not os.access(gnu_time, os.X_OK):
        fail("GNU time is needed for the peak memory (apt-get install time)")
    report = ws.dir / "rss.txt"
    ws.run(session, [gnu_time, "-f", "%M", "-o", str(report)])
    return int(report.read_text().split()[-1])


def instructions(ws, session):
    out = ws.dir / f"callgrind.{session}.out"
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        fail("valgrind is needed for --instructions (apt-get install valgrind)")
    ws.run(session, [valgrind, "--tool=callgrind", "--quiet", f"--callgrind-out-file={out}"])
    totals = re.search(r"^(?:summary|totals): (\d+)", out.read_text(), re.MULTILINE)
    if totals is None:
        fail(f"no instruction total in {out}")
    return int(totals.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0].replace("\n", " "))
    parser.add_argument("--binary", default=str(HERE.parent / "build-bench" / "meridux"),
                        help="the program (default: build-bench/meridux)")
    parser.add_argument("--export", help="meridux-export (default: beside --binary)")
    parser.add_argument("--ledger", default="ledger", help="the ledger to compare with")
    parser.add_argument("--session", choices=["full", "summary", "both"], default="both")
    parser.add_argument("--pairs", type=int, default=15, help="timed pairs per session")
    parser.add_argument("--term", default="xterm-256color", help="TERM of the program")
    parser.add_argument("--instructions", action="store_true",
                        help="also count the instructions under callgrind")
    parser.add_argument("--idle", type=float, default=5.0,
                        help="seconds at the main menu for the wake-ups (0: none)")
    args = parser.parse_args()

    binary = pathlib.Path(args.binary).resolve()
    export = pathlib.Path(args.export or binary.parent / "meridux-export").resolve()
    ledger = shutil.which(args.ledger)
    for path in (binary, export):
        if not os.access(path, os.X_OK):
            fail(f"no program at {path}")
    if ledger is None:
        fail("ledger is needed (apt-get install ledger)")

    sessions = ["full", "summary"] if args.session == "both" else [args.session]
    ws = Workspace(binary, export, args.term)
    try:
        print(f"\nWhole sessions of {binary} in an 80x25 pty (TERM={args.term}), keys typed "
              f"ahead;\nmedian of {args.pairs} pairs, each the session then `ledger bal` on the "
              f"same {ENTRIES} transactions\n")
        print("| session | meridux | ledger bal | ratio (min - max) | peak RSS | instructions |")
        print("|---|---|---|---|---|---|")
        for session in sessions:
            ours, theirs, ratios = timed_pairs(ws, session, args.pairs, ledger)
            peak = peak_rss(ws, session)
            counted = f"{instructions(ws, session) / 1e6:.1f} M" if args.instructions else "-"
            print(f"| {session} | {ours * 1e3:.1f} ms | {theirs * 1e3:.1f} ms | "
                  f"{statistics.median(ratios):.2f} ({min(ratios):.2f} - {max(ratios):.2f}) | "
                  f"{peak / 1024:.1f} MiB | {counted} |")
        if args.idle > 0:
            wakeups, cpu_us = idle_at_menu(str(binary), ws.dir, ws.env, args.idle)
            print(f"\nAt the main menu, no key pressed, over {args.idle:g} s: "
                  f"{wakeups:.1f} wake-ups a second, {cpu_us:.0f} us on the CPU")
    finally:
        ws.close()


if __name__ == "__main__":
    main()
