# Thin wrapper around CMake. `make run` builds the two programs and starts the
# debugger on the simulated board, `make test` builds everything and runs
# every test, `make bench` the benchmarks, `make fuzz` the fuzz targets.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=

.PHONY: all deps configure build programs run test bench asan fuzz clean regen format format-check

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only kev68k and mkload, quietly, so that a first start does not wait for the
# tests and benchmarks; the build's output goes to $(BUILD)/make-run.log and is
# shown when the build fails.
programs: configure
	@echo "building kev68k and mkload in $(BUILD)/"
	@cmake --build $(BUILD) -j $(JOBS) --target kev68k mkload > $(BUILD)/make-run.log 2>&1 \
	  || { cat $(BUILD)/make-run.log; exit 1; }

run: programs
	@$(abspath $(BUILD))/kev68k $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_FLAGS="-DKEV_SANITIZE=ON -DKEV_BENCH=OFF"

# The fuzz targets of tests/fuzz, built with clang into $(FUZZ_BUILD)/ (only
# what they need) and run one after another for FUZZ_SECONDS seconds each
# (FUZZ_TARGETS="object_file values" runs only those). The first finding
# fails, with its input in $(FUZZ_BUILD)/findings/<target>/.
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DKEV_FUZZ=ON -DKEV_TESTS=OFF -DKEV_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets > $(FUZZ_BUILD)/fuzz-build.log 2>&1 \
	  || { cat $(FUZZ_BUILD)/fuzz-build.log; exit 1; }
	@bash tests/fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The benchmarks' own reference packages first, so that configure finds them.
bench:
	@bash scripts/install-deps.sh --bench
	@$(MAKE) --no-print-directory build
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
	rm -rf build build-asan build-fuzz
