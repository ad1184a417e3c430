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

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/ensure-deps

configure: deps
	@cmake --preset $(PRESET) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/server/server

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300 $(CTEST_ARGS)

bench: build
	@scripts/run-benchmarks $(BUILD)

clean:
	rm -rf build dist
