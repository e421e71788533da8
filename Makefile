# Thin wrapper around CMake. `make run` starts the debugger on the simulated
# board, `make test` builds and runs every test, `make bench` the benchmarks.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench asan clean regen format format-check

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./$(BUILD)/kev68k $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_FLAGS="-DKEV_SANITIZE=ON -DKEV_BENCH=OFF"

bench: build
	@bash bench/run_all.sh $(BUILD)

# Rewrite tests/transcripts/$(T).expected from a fresh run; review the diff by hand.
regen: build
	@bash tests/transcripts/run_transcript.sh $(BUILD)/kev68k tests/transcripts/$(T).session --update

# Every C++ source and header of the tree, formatted by .clang-format.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format:
	@clang-format -i $(FORMAT_FILES)

# Fails, naming each file and line, when a file is not formatted.
format-check:
	@clang-format --dry-run -Werror $(FORMAT_FILES)

clean:
	rm -rf build build-asan
