# The two everyday commands:
#   make run    builds both programs and runs VEK6WIN on the bundled example
#   make test   builds everything and runs the whole test suite
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
CTEST ?= ctest
# Warnings are errors in our own builds; a plain cmake build keeps them warnings.
CMAKE_FLAGS ?= -DVEK_WERROR=ON

.PHONY: all build run test clean

all: build

build:
	$(CMAKE) -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/VEK6WIN examples/vek.chr $(BUILD_DIR)/vek.out -o
	@echo "--- $(BUILD_DIR)/vek.out:"
	@cat $(BUILD_DIR)/vek.out

test: build
	$(CTEST) --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
