# The two commands a user needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS := $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

.PHONY: run test bench

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

run: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target deal -j $(JOBS)
	@./$(BUILD_DIR)/deal

test: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Benchmarks: Google Benchmark for the parts, hyperfine for whole runs (see bench/README.md).
bench: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target deal deal_bench plain_deal -j $(JOBS)
	./$(BUILD_DIR)/bench/deal_bench
	bench/run.sh $(BUILD_DIR)
