# The project's commands. `make test` and `make run` work on a fresh Debian 12
# machine: both install what is missing first (scripts/install-deps).

JOBS ?= $(shell nproc)
DEBUG_DIR ?= build/debug
RELEASE_DIR ?= build/release
BENCH_DIR ?= build/bench

.PHONY: all deps build test bench run format format-check clean

all: build

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQRX_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, run
# against private PostgreSQL and MariaDB instances that are always stopped.
test: deps
	cmake -S . -B $(DEBUG_DIR) -DCMAKE_BUILD_TYPE=Debug -DQRX_SANITIZE=ON
	cmake --build $(DEBUG_DIR) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen \
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	tests/servers/with-servers ctest --test-dir $(DEBUG_DIR) --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DQRX_BUILD_TESTS=ON -DQRX_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen tests/servers/with-servers bench/run-all $(BENCH_DIR)/bench

run: build
	@if [ -x $(RELEASE_DIR)/src/demo/musicstore ]; then \
	  $(RELEASE_DIR)/src/demo/musicstore; \
	else \
	  echo "The demonstration application is not built yet."; exit 1; \
	fi

# The tracked C++ sources laid out as .clang-format says (format rewrites
# them in place; format-check lists those that differ and fails).
format: deps
	scripts/check-format --fix

format-check: deps
	scripts/check-format

clean:
	rm -rf build
