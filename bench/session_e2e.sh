#!/usr/bin/env bash
# The real program in an 80x25 tmux pane, from launch to exit: a session that
# loads a register of 900 entries in reverse date order, sorts it, shows the
# file summary and saves it. Each screen is waited for by polling the pane,
# so a step's time is the program's time plus at most one poll interval.
# Then the peak memory of that session (GNU time) and the CPU time the program
# uses while it waits at the main menu for five seconds.
#
#   bench/session_e2e.sh [PROGRAM] [RUNS]
#
# PROGRAM defaults to build-bench/meridux, RUNS (timed sessions) to 5; the
# figures printed are the medians.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "${1:-$here/../build-bench/meridux}")"
runs="${2:-5}"
config_source="$here/../demo/MERIDUX.CFG"
poll_seconds=0.005
timeout_ms=30000
gnu_time=/usr/bin/time

die() {
  echo "session_e2e: $*" >&2
  exit 1
}

[ -x "$program" ] || die "no program at $program"
command -v tmux >/dev/null || die "tmux is needed (apt-get install tmux)"
[ -x "$gnu_time" ] || die "$gnu_time is needed (apt-get install time)"

work="$(mktemp -d /tmp/meridux-session-e2e-XXXXXX)"
server="meridux-bench-$$"
cleanup() {
  tmux -L "$server" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/tmux.conf" <<'EOF'
set -g remain-on-exit on
set -g default-terminal tmux-256color
EOF
tmx() { env -u TMUX -u TMUX_PANE tmux -L "$server" -f "$work/tmux.conf" "$@"; }

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Polls the pane until every given text is on it.
wait_for() {
  local start
  start=$(now_ms)
  while :; do
    local screen
    screen="$(tmx capture-pane -p -t app 2>/dev/null || true)"
    local all=1 text
    for text in "$@"; do
      if [[ "$screen" != *"$text"* ]]; then
        all=0
        break
      fi
    done
    [ "$all" = 1 ] && return 0
    if (($(now_ms) - start > timeout_ms)); then
      echo "session_e2e: gave up waiting for: $*" >&2
      echo "$screen" >&2
      exit 1
    fi
    sleep "$poll_seconds"
  done
}

wait_for_exit() {
  local start
  start=$(now_ms)
  until [ "$(tmx display -p -t app '#{pane_dead}' 2>/dev/null)" = 1 ]; do
    if (($(now_ms) - start > timeout_ms)); then
      die "the program did not end"
    fi
    sleep "$poll_seconds"
  done
}

keys() { tmx send-keys -t app "$@"; }
text() { tmx send-keys -t app -l "$1"; }

# A full register whose dates run from 12-30 back to 01-01, two or three
# entries a day, so that the sort has the most passes to make.
make_register() {
  awk 'BEGIN {
    printf "01-15-1990\r\n 0 \r\n 1900 \r\n 90 \r\n 900 \r\n"
    for (i = 1; i <= 900; ++i) {
      position = 900 - i
      dayOfYear = int(position * 360 / 900)
      date = sprintf("%02d-%02d", int(dayOfYear / 30) + 1, dayOfYear % 30 + 1)
      account = (i % 10 == 0) ? "D" : substr("ABCEFGHIJKLMN", i % 13 + 1, 1)
      printf "%-5s%5s %-25s %s* %d.25\r\n", date, 1000 + i, "PAYEE NUMBER " i, account, i % 500
    }
  }' >"$1"
}

# The data lines of a register file are in date order (month and day).
in_date_order() {
  awk 'NR > 5 {
    key = substr($0, 1, 2) * 31 + substr($0, 4, 2)
    if (key < last) { bad = 1 }
    last = key; n++
  } END { exit (bad || n != 900) }' "$1"
}

start_program() {
  local wrapper="$1"
  tmx new-session -d -s app -x 80 -y 25 -c "$work/run" -e LANG=C.UTF-8 "$wrapper"
}

to_menu() {
  wait_for "clock/calendar card. ?"
  text "01-15-1990"
  keys Enter
  wait_for "Status of current data in memory:" "Your choice? -->"
}

# One timed session; prints the step times in milliseconds and the peak
# resident set size in kilobytes.
timed_session() {
  local t0 t1 launch load sort summary save exit_ms
  rm -f "$work/run/SORTED.HOM"
  t0=$(now_ms)
  start_program "exec $gnu_time -v -o '$work/time.txt' '$program'"
  to_menu
  t1=$(now_ms)
  launch=$((t1 - t0))

  keys b
  wait_for "Are you sure? (Y/n)"
  keys y
  wait_for "4> Special filename" "Your choice? -->"
  keys 4
  wait_for "Special filename (8 char max) -->?"
  text "BENCH"
  t0=$(now_ms)
  keys Enter
  wait_for "FILE LOADED" " 900  items in this file" "Your choice? -->"
  t1=$(now_ms)
  load=$((t1 - t0))

  t0=$(now_ms)
  keys f
  wait_for "Sorting by date finished" "<ENTER> to continue?"
  t1=$(now_ms)
  sort=$((t1 - t0))
  keys Enter
  wait_for "Status of current data in memory:" "Your choice? -->"

  keys e
  wait_for "Hardcopy needed? (Y,n)"
  keys n
  wait_for "Month (0 FOR FILE)?"
  text "0"
  t0=$(now_ms)
  keys Enter
  wait_for "Checkbook bal" "Press <ENTER> to continue"
  t1=$(now_ms)
  summary=$((t1 - t0))
  keys Enter
  wait_for "Status of current data in memory:" "Your choice? -->"

  keys c
  wait_for "Are you sure? (Y/n)"
  keys y
  wait_for " <ENTER> TO ABORT" "Your choice? -->"
  keys 4
  wait_for "Special filename (8 char max) -->?"
  text "SORTED"
  t0=$(now_ms)
  keys Enter
  wait_for "FILE SAVED" "[SORTED.HOM]" "Your choice? -->"
  t1=$(now_ms)
  save=$((t1 - t0))

  t0=$(now_ms)
  keys x
  wait_for_exit
  t1=$(now_ms)
  exit_ms=$((t1 - t0))

  # GNU time has written its report by the time the pane is dead.
  grep -q "Exit status: 0$" "$work/time.txt" || die "the program did not end with status 0"
  in_date_order "$work/run/SORTED.HOM" || die "SORTED.HOM is not the sorted register"
  tmx kill-server

  local rss wall
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
  # m:ss.ss or h:mm:ss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time.txt" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; printf "%d", s * 1000 }')
  echo "$launch $load $sort $summary $save $exit_ms $wall $rss"
}

# CPU ticks (user + system) of a process, and its voluntary context switches.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
# Nanoseconds on the CPU, where the kernel keeps them; finer than the ticks.
cpu_ns() { if [ -r "/proc/$1/schedstat" ]; then awk '{ print $1 }' "/proc/$1/schedstat"; else echo 0; fi; }

idle_cpu() {
  start_program "exec '$program'"
  to_menu
  local pid ticks0 ticks1 wake0 wake1 ns0 ns1 hz
  pid=$(tmx display -p -t app '#{pane_pid}')
  hz=$(getconf CLK_TCK)
  ticks0=$(cpu_ticks "$pid")
  wake0=$(wakeups "$pid")
  ns0=$(cpu_ns "$pid")
  # The measuring window itself: five seconds at the menu, no key pressed.
  sleep 5
  ticks1=$(cpu_ticks "$pid")
  wake1=$(wakeups "$pid")
  ns1=$(cpu_ns "$pid")
  keys x
  wait_for_exit
  tmx kill-server
  echo "$(((ticks1 - ticks0) * 1000 / hz)) $((1000 / hz)) $(((ns1 - ns0) / 1000)) $(((wake1 - wake0) / 5))"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

mkdir -p "$work/run"
cp "$config_source" "$work/run/MERIDUX.CFG"
make_register "$work/run/BENCH.HOM"

results=()
for ((r = 1; r <= runs; ++r)); do
  line="$(timed_session)"
  results+=("$line")
done
column_median() { printf '%s\n' "${results[@]}" | awk -v c="$1" '{ print $c }' | median; }

idle="$(idle_cpu)"
read -r idle_ms tick_ms idle_us idle_wakeups <<<"$idle"

cat <<EOF

End-to-end, $program in an 80x25 tmux pane
(median of $runs sessions; each step from the key that starts it until its
last screen is on the pane, polled every ${poll_seconds}s)

| step | time |
|---|---|
| launch to the main menu (date typed) | $(column_median 1) ms |
| load 900 entries (B, 4, BENCH) | $(column_median 2) ms |
| sort 900 entries in reverse order (F) | $(column_median 3) ms |
| file summary (E, month 0) | $(column_median 4) ms |
| save 900 entries (C, 4, SORTED) | $(column_median 5) ms |
| exit (X) until the process has ended | $(column_median 6) ms |
| whole session, launch to exit (GNU time) | $(column_median 7) ms |
| peak memory of the session (maximum RSS) | $(column_median 8) KiB |
| CPU at the main menu over 5 s, utime+stime | $idle_ms ms (in ticks of $tick_ms ms) |
| the same from the scheduler (schedstat) | $idle_us µs |
| wake-ups at the main menu | $idle_wakeups per second |
EOF
