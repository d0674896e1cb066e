# Thin wrapper over the CMake presets. `make play` builds and plays; `make test` builds
# and runs every test. Both first install the Debian packages the build needs.
JOBS ?= $(shell nproc)

.PHONY: deps build test play asan clean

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

clean:
	rm -rf build build-asan
