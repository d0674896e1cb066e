# Thin wrapper over the CMake presets. `make play` builds and plays; `make test` builds
# and runs every test, then builds the clang, portable and release-check presets (CI runs
# it). All first install the Debian packages the build needs.
# `make web` builds the game for the browser into build-web/ (the site itself in
# build-web/site/); `make web-serve` serves the site.
JOBS ?= $(shell nproc)
WEB_PORT ?= 8080
export NODE_PATH ?= /usr/share/nodejs

.PHONY: deps build test play asan tsan release release-check clang portable package install fuzz soak clean web web-build web-serve web-if-tools

deps:
	@./tools/install-deps.sh

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

# The browser tests need the browser build: it is made when emscripten is there (the
# tests say they are skipped, and why, when it is not).
test: build web-if-tools
	ctest --preset dev
	$(MAKE) clang portable release-check

play: build
	./build/blocks

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# ThreadSanitizer over the scripted scenarios, then TSAN_SECONDS (default 180) of
# self-play with the Java host (tools/tsan-selfplay.sh). The VM's own reports are
# suppressed by tools/tsan.supp; any report with our code on top fails. Not part of `make test`.
tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS) --target blocks scenario_tests
	ctest --preset tsan -L scenario
	./tools/tsan-selfplay.sh

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# The release build with warnings as errors: the optimiser finds warnings the dev build does not.
release-check: deps
	cmake --preset release-check
	cmake --build --preset release-check -j $(JOBS)

# Clang with its warnings as errors, and the unit tests built by it.
clang: deps
	cmake --preset clang
	cmake --build --preset clang -j $(JOBS)
	ctest --preset clang -L unit

# The portable core alone (-DOX_DESKTOP=OFF): game library, engine core, renderer, headless backend.
portable: deps
	cmake --preset portable
	cmake --build --preset portable -j $(JOBS)

# The Debian package from a release build without tests, benchmarks or fuzz targets:
# build-package/oxbow-blocks_*.deb (and its -dbgsym .ddeb). It checks for only the
# packages this build needs, so with those installed it changes nothing outside build-package/.
package:
	@./tools/install-deps.sh --package
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	cd build-package && cpack -G DEB

# Installs the release build under PREFIX (default /usr/local).
PREFIX ?= /usr/local
install: release
	cmake --install build-release --prefix $(PREFIX)

web: deps web-build

web-build:
	JOBS=$(JOBS) ./tools/build-web-deps.sh build-web/deps
	cmake --preset web
	cmake --build --preset web -j $(JOBS)

web-if-tools:
	@if command -v emcc >/dev/null; then $(MAKE) --no-print-directory web-build; \
	else echo "web: emcc not found, the browser build and its tests are skipped"; fi

web-serve: web
	./tools/web-serve.py --port $(WEB_PORT) build-web/site

# Every fuzz target for FUZZ_SECONDS (default 60) each, six at a time, under clang with
# AddressSanitizer and UndefinedBehaviorSanitizer. Longer: make fuzz FUZZ_SECONDS=600,
# or a fixed count: make fuzz FUZZ_RUNS=10000000. Details in fuzz/run.sh.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	./fuzz/run.sh

# The strong self-play player under AddressSanitizer and UndefinedBehaviorSanitizer for
# SOAK_SECONDS (default 300) with the Java host and as long again without it; fails on any
# sanitizer report, crash or stalled game (tools/soak.sh). Longer: make soak SOAK_SECONDS=1800.
soak: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS) --target blocks
	./tools/soak.sh

clean:
	rm -rf build build-asan build-fuzz build-release build-release-check build-clang build-portable build-package build-web
