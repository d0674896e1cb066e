# Thin wrapper over the CMake presets. `make play` builds and plays; `make test` builds
# and runs every test. Both first install the Debian packages the build needs.
JOBS ?= $(shell nproc)

.PHONY: deps build test play asan fuzz clean

deps:
	@./tools/install-deps.sh

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

test: build
	ctest --preset dev

play: build
	./build/blocks

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# Every fuzz target for FUZZ_SECONDS (default 60) each, six at a time, under clang with
# AddressSanitizer and UndefinedBehaviorSanitizer. Longer: make fuzz FUZZ_SECONDS=600,
# or a fixed count: make fuzz FUZZ_RUNS=10000000. Details in fuzz/run.sh.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	./fuzz/run.sh

clean:
	rm -rf build build-asan build-fuzz
