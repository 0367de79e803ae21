# The everyday commands (each first installs what it needs from Debian, or
# says what to install: tools/setup.sh):
#   make run     builds both programs and vek, runs VEK6WIN on the bundled
#                example and, where it is built, vek network on the same file
#   make test    builds everything and runs the whole test suite
#   make check   what CI runs: the format check, make test, then the suite
#                again under AddressSanitizer and UndefinedBehaviorSanitizer, a
#                short run of every fuzz target, and the static analysers
#                (clang-tidy, cppcheck, ESLint on the HTML page's script)
#   make bench   the benchmarks; writes their tables into bench/README.md
# SETUP=: leaves the package check out (the build then takes what it finds).
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
CTEST ?= ctest
SETUP ?= bash tools/setup.sh
# Warnings are errors in our own builds; a plain cmake build keeps them warnings.
CMAKE_FLAGS ?= -DVEK_WERROR=ON
SANITIZE_DIR ?= build-asan
FUZZ_SECONDS ?= 15

.PHONY: all configure build run test sanitize fuzz-smoke analyze format format-check check bench clean

all: build

configure:
	$(CMAKE) -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS)

# Builds only the programs it runs: no test framework needed.
run:
	$(SETUP) run
	$(MAKE) --no-print-directory configure
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS) --target vek_executables
	$(BUILD_DIR)/VEK6WIN examples/vek.chr $(BUILD_DIR)/vek.out -o
	@echo "--- $(BUILD_DIR)/vek.out:"
	@cat $(BUILD_DIR)/vek.out
	@if [ -x $(BUILD_DIR)/vek ]; then \
	  echo "--- $(BUILD_DIR)/vek network examples/vek.chr:"; \
	  $(BUILD_DIR)/vek network examples/vek.chr; \
	fi

test:
	$(SETUP) test
	$(MAKE) --no-print-directory build
	$(CTEST) --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

sanitize:
	CXX=clang++ $(CMAKE) -S . -B $(SANITIZE_DIR) -G Ninja $(CMAKE_FLAGS) -DVEK_SANITIZE=ON
	$(CMAKE) --build $(SANITIZE_DIR) -j $(JOBS)
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp \
	  $(CTEST) --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

fuzz-smoke:
	bash fuzz/run.sh $(FUZZ_SECONDS)

analyze:
	bash tools/analyze.sh

format:
	bash tools/format.sh

format-check:
	bash tools/format.sh --check

# One step after the other, each stopping the rest when it fails.
check:
	$(SETUP) check
	$(MAKE) --no-print-directory format-check
	$(MAKE) --no-print-directory test SETUP=:
	$(MAKE) --no-print-directory sanitize
	$(MAKE) --no-print-directory fuzz-smoke
	$(MAKE) --no-print-directory analyze

bench:
	$(SETUP) bench
	bash bench/run.sh

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) build-fuzz build-analyze build-bench build-bench-network build-bench-page
