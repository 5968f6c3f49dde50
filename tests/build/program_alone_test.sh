#!/bin/sh
# `make program` (what `make run` builds) on a machine without GoogleTest,
# Google Benchmark and libofx: CMake is told to ignore them, and the program
# must still configure, build and start. The system's <sys/pidfd.h> is put
# ahead in the form some point releases ship, without C linkage, so that a
# call that links only with a later release fails here too.
#
#   program_alone_test.sh SOURCE_DIR WORK_DIR
set -eu

source="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/include/sys"

header=/usr/include/x86_64-linux-gnu/sys/pidfd.h
[ -f "$header" ] || header=$(echo '#include <sys/pidfd.h>' | cpp -H -o /dev/null 2>&1 | sed -n 's/^\. //p' | head -n 1)
if [ -n "$header" ] && [ -f "$header" ]; then
  grep -v '__BEGIN_DECLS\|__END_DECLS' "$header" >"$work/include/sys/pidfd.h"
fi

absent="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"
absent="$absent -DCMAKE_DISABLE_FIND_PACKAGE_LibOFX=ON -DCMAKE_CXX_FLAGS=-isystem$work/include"

# The control: the whole tree does need them, so ignoring them is felt.
if cmake -S "$source" -B "$work/whole" -DMERIDUX_PROGRAM_ONLY=OFF $absent >"$work/whole.log" 2>&1; then
  echo "FAIL: the whole tree configured with GoogleTest and libofx ignored"
  exit 1
fi

make -C "$source" program BUILD="$work/program" CMAKE_ARGS="$absent" >"$work/program.log" 2>&1 || {
  tail -n 30 "$work/program.log"
  echo "FAIL: make program did not build the program alone"
  exit 1
}
"$work/program/meridux" --version >/dev/null || {
  echo "FAIL: the program built alone does not start"
  exit 1
}
if cmake --build "$work/program" --target help | grep -q 'meridux-import\|_tests'; then
  echo "FAIL: the program alone configured the companion commands or the tests"
  exit 1
fi
rm -rf "$work"
echo "ok: the program alone builds and starts without the test and companion packages"
