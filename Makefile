# Quick start: `make run` and `make test`.
# What the program alone needs (`make run`, `make program`).
PROGRAM_PACKAGES := g++ cmake make libncurses-dev
# The companion commands need libofx; the tests GoogleTest and tmux; the
# benchmarks Google Benchmark.
PACKAGES := $(PROGRAM_PACKAGES) libgtest-dev libbenchmark-dev tmux libofx-dev
# The tests also use these: the load fuzzer (clang), the journal checks
# (ledger, hledger), the manual page check (man-db), the locale tests, time,
# the report's checks of its SVG (xmllint) and its page (chromium); the
# statement import checks libofx's own sample files (libofx-doc) against
# ofxdump and ofx2qif (ofx) and reads QIF back with Finance::QIF; strace shows
# that the import opens no file a statement names.
TEST_PACKAGES := clang libclang-rt-14-dev ledger hledger man-db locales time libxml2-utils chromium \
  libofx-doc ofx libfinance-qif-perl strace homebank-data
BUILD := build
ASAN_BUILD := build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

BENCH_BUILD := build-bench
# The headless benchmarks of a full register: load, save, sort, the listings
# and the summary. `make bench BENCH_FILTER=.` runs every benchmark.
BENCH_FILTER ?= 900|List|Summary
# Where `make install` puts the program; DESTDIR is honoured as well.
PREFIX ?= /usr/local

# Extra arguments for every configure (the program-alone test passes some).
CMAKE_ARGS ?=

.PHONY: all deps build program run test test-unit test-asan bench install clean format

all: build

test-unit test-asan: PACKAGES += $(TEST_PACKAGES)
program run: PACKAGES := $(PROGRAM_PACKAGES)

deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else \
	    echo "Missing packages. Install them with:"; \
	    echo "  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERIDUX_PROGRAM_ONLY=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# Builds only the program, configured without the companion commands, the
# tests and the benchmarks, so that none of their packages is needed.
program: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERIDUX_PROGRAM_ONLY=ON $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target meridux

# Runs the program in a folder of its own holding the sample configuration
# and the demo register (B, Y, 4, DEMO, ENTER), so that saved register files
# stay out of the source tree. Files already there are kept.
run: program
	mkdir -p $(BUILD)/demo
	cp -n demo/MERIDUX.CFG demo/DEMO.HOM $(BUILD)/demo/ 2>/dev/null || true
	cd $(BUILD)/demo && ../meridux

test-unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMERIDUX_SANITIZE=ON -DMERIDUX_BENCH=OFF \
	  -DMERIDUX_PROGRAM_ONLY=OFF $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

test: test-unit test-asan

# The whole sessions are timed against ledger, their peak memory taken with
# GNU time and their instructions counted under valgrind.
bench: PACKAGES += time ledger valgrind python3
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DMERIDUX_BENCH=ON -DMERIDUX_PROGRAM_ONLY=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target meridux_bench meridux meridux-export
	$(BENCH_BUILD)/meridux_bench --benchmark_filter='$(BENCH_FILTER)'
	python3 bench/session.py --binary $(BENCH_BUILD)/meridux --instructions

# Builds only what is installed, then installs it under PREFIX. The prefix
# is also built in: the program names the sample configuration under it.
install: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DMERIDUX_PROGRAM_ONLY=OFF
	cmake --build $(BUILD) -j $(JOBS) --target meridux_installed_programs
	cmake --install $(BUILD) --prefix $(PREFIX)

format:
	find console menus register datafile reports app books tools tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
