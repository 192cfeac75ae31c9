# The two commands a user needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS := $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

.PHONY: run test

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

run: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target deal -j $(JOBS)
	@./$(BUILD_DIR)/deal

test: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
