# The two commands a user needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS := $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

.PHONY: run test bench sanitize fuzz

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
	./$(BUILD_DIR)/bench/deal_bench --benchmark_repetitions=5 \
	  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
	bench/run.sh $(BUILD_DIR)

# The unit, console and dialogue tests under AddressSanitizer and UndefinedBehaviorSanitizer.
$(BUILD_DIR)/sanitize/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR)/sanitize -DDEAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

sanitize: $(BUILD_DIR)/sanitize/CMakeCache.txt
	cmake --build $(BUILD_DIR)/sanitize --target unit_tests -j $(JOBS)
	ctest --test-dir $(BUILD_DIR)/sanitize -L unit --output-on-failure -j $(JOBS)

# The dialogue fuzzed with libFuzzer (clang) for FUZZ_SECONDS, from the seeds in tests/fuzz/corpus.
FUZZ_SECONDS ?= 300
$(BUILD_DIR)/fuzz/CMakeCache.txt:
	CXX=clang++ cmake -S . -B $(BUILD_DIR)/fuzz -DDEAL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

fuzz: $(BUILD_DIR)/fuzz/CMakeCache.txt
	cmake --build $(BUILD_DIR)/fuzz --target fuzz_dialogue -j $(JOBS)
	mkdir -p $(BUILD_DIR)/fuzz/corpus
	$(BUILD_DIR)/fuzz/tests/fuzz/fuzz_dialogue $(BUILD_DIR)/fuzz/corpus tests/fuzz/corpus \
	  -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(BUILD_DIR)/fuzz/ -print_final_stats=1
