# Quick start: `make run` and `make test`.
PACKAGES := g++ cmake make libncurses-dev libgtest-dev libbenchmark-dev tmux
BUILD := build
ASAN_BUILD := build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test test-unit test-asan bench clean format

all: build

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
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# Runs in a folder of its own holding the sample configuration, so that
# saved register files stay out of the source tree.
run: build
	mkdir -p $(BUILD)/demo
	cp -n demo/MERIDUX.CFG $(BUILD)/demo/ 2>/dev/null || true
	cd $(BUILD)/demo && ../meridux

test-unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMERIDUX_SANITIZE=ON -DMERIDUX_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

test: test-unit test-asan

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMERIDUX_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target meridux_bench
	./build-bench/meridux_bench

format:
	find console menus register datafile reports app tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench
