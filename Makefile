# The project's commands. `make test` and `make run` work on a fresh Debian 12
# machine: both install what is missing first (scripts/install-deps).

JOBS ?= $(shell nproc)
DEBUG_DIR ?= build/debug
RELEASE_DIR ?= build/release
BENCH_DIR ?= build/bench
FUZZ_DIR ?= build/fuzz
# The fuzz build is clang's and runs beside other work: it keeps to a few jobs.
FUZZ_JOBS ?= 3
FUZZ_SECONDS ?= 60

.PHONY: all deps build test bench run format format-check clean fuzz fuzz-build fuzz-replay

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
	$(MAKE) fuzz-replay

# The libFuzzer targets (fuzz/), built with clang in a folder of their own,
# and with them every library of src/, so that the tree keeps compiling
# with clang as well as gcc.
fuzz-build: deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DQRX_BUILD_FUZZ=ON -DQRX_BUILD_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(FUZZ_JOBS) --target qrx_fuzz_targets

# Every target once over its committed corpus (a few seconds in all), so an
# input that once broke an invariant keeps passing. Inputs of faults not yet
# mended (label awaiting-fix) are left out.
fuzz-replay: fuzz-build
	ctest --test-dir $(FUZZ_DIR) --output-on-failure -j $(FUZZ_JOBS) -L fuzz -LE awaiting-fix

# Fuzzes each target for FUZZ_SECONDS; new inputs and crashes stay in
# $(FUZZ_DIR)/runs/<target>/. FUZZ_TARGETS narrows the run ("numbers rtf").
fuzz: fuzz-build
	fuzz/run $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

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
