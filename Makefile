# Thin wrapper over the CMake presets. `make play` builds and plays; `make test` builds
# and runs every test. Both first install the Debian packages the build needs.
# `make web` builds the game for the browser into build-web/; `make web-serve` serves it.
JOBS ?= $(shell nproc)
WEB_PORT ?= 8080
export NODE_PATH ?= /usr/share/nodejs

.PHONY: deps build test play asan fuzz clean web web-build web-serve web-if-tools

deps:
	@./tools/install-deps.sh

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

# The browser tests need the browser build: it is made when emscripten is there (the
# tests say they are skipped, and why, when it is not).
test: build web-if-tools
	ctest --preset dev

play: build
	./build/blocks

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

web: deps web-build

web-build:
	JOBS=$(JOBS) ./tools/build-web-deps.sh build-web/deps
	cmake --preset web
	cmake --build --preset web -j $(JOBS)

web-if-tools:
	@if command -v emcc >/dev/null; then $(MAKE) --no-print-directory web-build; \
	else echo "web: emcc not found, the browser build and its tests are skipped"; fi

web-serve: web
	./tools/web-serve.py --port $(WEB_PORT) build-web

# Every fuzz target for FUZZ_SECONDS (default 60) each, six at a time, under clang with
# AddressSanitizer and UndefinedBehaviorSanitizer. Longer: make fuzz FUZZ_SECONDS=600,
# or a fixed count: make fuzz FUZZ_RUNS=10000000. Details in fuzz/run.sh.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	./fuzz/run.sh

clean:
	rm -rf build build-asan build-fuzz build-web
