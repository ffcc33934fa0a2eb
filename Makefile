# The two set-up commands of README.md (`make run`, `make test`) and the build steps they share.
# Every target installs what is missing first, so a fresh machine needs nothing else.

JOBS      ?= $(shell nproc)
BUILD     ?= build/release
ASAN      ?= build/asan
FUZZBUILD ?= build/fuzz
CMAKE_GEN := -G Ninja
FUZZ_SECONDS ?= 5

.PHONY: all deps build run test test-sanitize fuzz-smoke bench clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-saver.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

# The sanitizer build links our libraries as shared objects with --no-undefined: a library that
# calls past what it links fails here, and the test programs stay small.
# LeakSanitizer follows __tls_get_addr to scan the dynamic TLS of loaded libraries; with GL's
# driver and fontconfig in one process it reads a stale slot and the leak check itself crashes at
# exit, so that interception is off (our own code keeps nothing only in dynamic TLS).
test-sanitize: deps
	cmake -S . -B $(ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON -DTW_BENCH=OFF -DTW_SHARED_LIBS=ON
	cmake --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --test-dir $(ASAN) -j $(JOBS) --output-on-failure

# The fuzz build keeps assertions (Debug) but is optimised: at -O0 each input costs several times
# as much and the few seconds of a smoke run reach little.
fuzz-smoke: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DTW_FUZZ=ON -DTW_SANITIZE=ON -DTW_TESTS=OFF -DTW_BENCH=OFF -DTW_ASSETS=OFF \
	  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -O1" "-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -O1"
	cmake --build $(FUZZBUILD) -j $(JOBS)
	@bash scripts/fuzz-smoke.sh $(FUZZBUILD)/fuzz $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf build
