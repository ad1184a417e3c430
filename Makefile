# Two commands set everything up on a fresh Debian machine: `make run` and `make test`.
# PRESET picks the build tree (default, asan, tsan, fuzz); CTEST_ARGS narrows a test run.
PRESET ?= default
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)
CTEST_ARGS ?=

# CI builds with warnings as errors; local builds only show them.
ifneq ($(CI),)
CMAKE_ARGS += -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
endif

.PHONY: all deps configure build run demo test bench package fuzz-long clean windows test-windows

all: build

deps:
	@scripts/ensure-deps

configure: deps
	@cmake --preset $(PRESET) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/server/server

# The engine demo: in a window when there is a display, otherwise drawn offscreen into
# build/demo.png.
DEMO := $(BUILD)/examples/engine-demo/engine-demo
demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target engine-demo
	@if [ -n "$$DISPLAY" ]; then $(DEMO); else $(DEMO) --headless --frames 90 --out build/demo.png; fi

# ThreadSanitizer sees Mesa's own threads race in the programs that draw (tests/tsan-mesa.supp).
test: build
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan-mesa.supp $(TSAN_OPTIONS)" \
	  ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300 $(CTEST_ARGS)

bench: build
	@scripts/run-benchmarks $(BUILD)

# A Debian package of the library, its headers and CMake/pkg-config files, the asset tools and
# default assets, the examples' sources, the server and lobby-client: $(BUILD)/gamekit_*.deb.
package: build
	@cmake --build $(BUILD) --target package

# Long local fuzzing: every fuzz target for FUZZ_SECONDS (an hour by default), its corpus grown
# in build/fuzz-corpus/<name> from one run to the next; crashes are kept there too.
FUZZ_SECONDS ?= 3600
fuzz-long:
	@scripts/ensure-deps
	@cmake --preset fuzz $(CMAKE_ARGS) >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzzers
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_KEEP=build/fuzz-corpus scripts/run-fuzzers build/fuzz

# The 32-bit Windows deliverables, cross-built with MinGW-w64 into dist/windows-x86/:
# Engine.dll with its import library and headers, server.exe and lobby-client.exe.
windows:
	@scripts/ensure-deps --windows
	@cmake --preset windows-x86 $(CMAKE_ARGS) >/dev/null
	@cmake --build build/windows-x86 -j $(JOBS) --target dist

# The Windows build's tests under Wine, then the server integration suite of the Linux
# build (PRESET) run again against server.exe under Wine.
test-windows: windows build
	@cmake --build build/windows-x86 -j $(JOBS)
	@scripts/run-windows-tests build/windows-x86 $(BUILD)

clean:
	rm -rf build dist
