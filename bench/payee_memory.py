#!/usr/bin/env python3
"""Ten years of registers in one folder, for timing what meridux-import's
payee memory adds to an import.

  bench/payee_memory.py DIR --import build/meridux-import [--files 120] [--entries 900]

writes DIR/RYYYYMM.HOM, one register a month of ENTRIES money-out entries
(made by the import itself, from a QIF statement each, with --no-memory),
and DIR/fake1.ofx, libofx's sample statement. It then runs

  IMPORT [--no-memory] --debit-account N --dry-run DIR/NEW.HOM DIR/fake1.ofx

under callgrind, with and without the memory, and prints the executed
instructions (Ir, which do not depend on the machine's load) and the fastest
and median wall times of 40 runs each.
"""

import argparse
import gzip
import pathlib
import random
import re
import subprocess
import sys
import time

SAMPLE = "/usr/share/doc/libofx-dev/ofx_sample_files/fake1.ofx.gz"
SHOPS = ["SHELL OIL", "SAFEWAY", "TRADER JOE'S", "WHOLE FOODS", "CHEVRON", "PEP BOYS",
         "STARBUCKS", "AMAZON.COM", "NETFLIX", "PG&E", "OLIVE GARDEN", "AMC THEATERS",
         "JIFFY LUBE", "UNION 76", "K&L WINES", "NORDSTROM", "WALGREEN'S",
         "ITUNES MUSIC STORE"] + ["SHOP %s%s" % (chr(65 + i), chr(65 + j))
                                  for i in range(12) for j in range(12)]


def make(folder, importer, files, entries):
    rng = random.Random(7)
    for m in range(files):
        year, month = 2011 + m // 12, m % 12 + 1
        lines = ["!Type:Bank"]
        for k in range(entries):
            lines += ["D%02d/%02d/%04d" % (month, k * 28 // entries + 1, year),
                      "T-%d.%02d" % (rng.randint(1, 300), rng.randint(0, 99)),
                      "P%s %d" % (rng.choice(SHOPS), rng.randint(1000, 99999)),
                      "L%s" % rng.choice("ABCEFGHIJKLMN"), "^"]
        (folder / "m.qif").write_text("\n".join(lines) + "\n")
        subprocess.run([importer, "--no-memory", "--date-format", "%m/%d/%Y",
                        str(folder / ("R%04d%02d.HOM" % (year, month))), str(folder / "m.qif")],
                       check=True, capture_output=True)
    (folder / "m.qif").unlink()
    (folder / "fake1.ofx").write_bytes(gzip.decompress(pathlib.Path(SAMPLE).read_bytes()))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir")
    p.add_argument("--import", dest="importer", required=True)
    p.add_argument("--files", type=int, default=120)
    p.add_argument("--entries", type=int, default=900)
    a = p.parse_args()
    folder = pathlib.Path(a.dir)
    folder.mkdir(parents=True, exist_ok=True)
    make(folder, a.importer, a.files, a.entries)
    for mode in (["--no-memory"], []):
        args = [a.importer] + mode + ["--debit-account", "N", "--dry-run",
                                      str(folder / "NEW.HOM"), str(folder / "fake1.ofx")]
        run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                             + args, capture_output=True, text=True)
        ir = re.search(r"Collected : (\d+)", run.stderr)
        times = []
        for _ in range(40):
            start = time.perf_counter()
            subprocess.run(args, check=True, capture_output=True)
            times.append(time.perf_counter() - start)
        times.sort()
        print("%-12s Ir %s, wall min %.1f ms, median %.1f ms" % (
            mode[0] if mode else "memory", ir.group(1) if ir else "?",
            times[0] * 1000, times[len(times) // 2] * 1000))
    return 0


if __name__ == "__main__":
    sys.exit(main())
