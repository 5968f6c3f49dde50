#!/usr/bin/env python3
"""A bank's CSV statement of 900 lines and a rules file with 14 if blocks,
for counting what meridux-import spends on the rules' regular expressions.

  bench/csv_import.py DIR [--lines 900] [--import build/meridux-import]

writes DIR/S.csv (a header and LINES - 1 records) and DIR/R.rules (DIR/REG.HOM is the register to name; the
import's --dry-run makes none). With --import it also runs

  valgrind --tool=callgrind --callgrind-out-file=/dev/null \\
      IMPORT --dry-run --rules DIR/R.rules DIR/REG.HOM DIR/S.csv

and prints the total of executed instructions (Ir), which does not depend on
the machine's load. The payees are those of a month of card payments, one in
ten with a letter outside ASCII, as a European bank writes them.
"""

import argparse
import datetime
import pathlib
import random
import re
import shutil
import subprocess
import sys

PAYEES = [
    "SAFEWAY #1234 SAN FRANCISCO CA",
    "Trader Joe's #552 Oakland",
    "PAYROLL ACME CORP DIRECT DEP",
    "ATM WITHDRAWAL 0042 MAIN ST",
    "CHECK 1042",
    "K&L WINES REDWOOD CITY",
    "Shell Oil 57442 Berkeley",
    "PG&E WEB ONLINE PAYMENT",
    "Netflix.com Los Gatos",
    "AMAZON MKTPLACE PMTS AMZN.COM/BILL",
    "Comcast Cable Comm 800-266-2278",
    "Blue Bottle Coffee Oakland",
    "MONTHLY SERVICE FEE",
    "Transfer to Savings 000123",
    "Walgreens #7734",
    "Uber *TRIP help.uber.com",
]
NON_ASCII = [
    "Café Müller Zürich",
    "BÄCKEREI SCHÖNE GRÜSSE",
    "Crêperie Saint-Étienne",
    "Łódź Żabka sp. z o.o.",
]

RULES = """\
# A month of card payments: 14 if blocks, as a user writes them.
skip 1
fields date, description, amount, balance
date-format %Y-%m-%d
currency $
account1 assets:checking
account2 A

if SAFEWAY
 account2 B

if trader joe|whole foods
 account2 B

if %description ^payroll
 account2 D

if ATM.*WITHDRAWAL
 account2 C

if ^[^,]*,CHECK [0-9]+
 account2 E

if K&L WINES
& %amount ^-
 account2 F

if \\bshell\\b|chevron|arco
 account2 G

if pg&e|comcast
 account2 H

if netflix|spotify
 account2 I

if amazon|amzn
 account2 J

if coffee|café|bäckerei
 account2 K

if %description service fee$
 account2 L

if transfer to savings
 account2 M

if uber|lyft
 account2 N
"""


def write_files(out, lines):
    rng = random.Random(20240617)
    out.mkdir(parents=True, exist_ok=True)
    day = datetime.date(2024, 1, 1)
    balance = 3000.00
    rows = ["Date,Description,Amount,Balance"]
    for n in range(lines - 1):
        if n % 10 == 9:
            payee = NON_ASCII[n // 10 % len(NON_ASCII)]
        else:
            payee = PAYEES[rng.randrange(len(PAYEES))]
        cents = rng.randrange(100, 25000)
        amount = 1500 + cents / 10 if payee.startswith("PAYROLL") else -cents / 100
        balance += amount
        if n % 3 == 2:
            day += datetime.timedelta(days=1)
        quoted = '"' + payee + '"' if "," in payee else payee
        rows.append(f"{day.isoformat()},{quoted},{amount:.2f},{balance:.2f}")
    (out / "S.csv").write_text("\n".join(rows) + "\n", encoding="utf-8")
    (out / "R.rules").write_text(RULES, encoding="utf-8")
    if RULES.count("\nif ") != 14:
        sys.exit("csv_import.py: the rules hold %d if blocks" % RULES.count("\nif "))


def count(out, importer):
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        sys.exit("csv_import.py: valgrind is needed (apt-get install valgrind)")
    run = subprocess.run(
        [valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null", importer,
         "--dry-run", "--rules", str(out / "R.rules"), str(out / "REG.HOM"), str(out / "S.csv")],
        capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("csv_import.py: the import failed:\n" + run.stderr)
    total = re.search(r"Collected : ([0-9]+)", run.stderr)
    if total is None:
        sys.exit("csv_import.py: callgrind gave no total:\n" + run.stderr)
    print(f"{int(total.group(1)) / 1e6:.1f} M instructions, "
          f"last line: {run.stdout.strip().splitlines()[-1]}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir", type=pathlib.Path)
    parser.add_argument("--lines", type=int, default=900)
    parser.add_argument("--import", dest="importer", help="count this meridux-import's instructions")
    args = parser.parse_args()
    write_files(args.dir, args.lines)
    if args.importer:
        count(args.dir, args.importer)


if __name__ == "__main__":
    main()
