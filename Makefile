# deal-under's make targets. A new user needs only the first three; each installs what it needs.
#   make            build the program (release) into build/deal-under
#   make run        build if needed, then start deal-under at the terminal
#   make test       build if needed, then run every test
#   make install    install deal-under and its manual page under PREFIX (/usr/local), honouring DESTDIR
#   make uninstall  remove exactly what `make install` installed
#   make package    build/packages: a Debian package, an arm64 one and a Windows zip where their
#                   cross compilers are present
#   make cross      the program for Linux on 64-bit ARM and on s390x (big-endian), tested under qemu
#   make bench      the benchmarks and the figures table (bench/README.md)
#   make sanitize   the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   make fuzz       the dialogue fuzzed with libFuzzer for FUZZ_SECONDS
#   make clean      remove the build folder
BUILD_DIR ?= build
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 300
JOBS := $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory
CONFIGURE = cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)

.PHONY: all run test install uninstall package cross bench sanitize fuzz clean

all:
	@scripts/install-deps build
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD_DIR) --target deal-under manual -j $(JOBS)
	@echo "deal-under is built: $(BUILD_DIR)/deal-under (make run starts it, make install installs it)"

run:
	@scripts/install-deps build
	@test -f $(BUILD_DIR)/CMakeCache.txt || $(CONFIGURE) >/dev/null
	@cmake --build $(BUILD_DIR) --target deal-under -j $(JOBS) >/dev/null
	@./$(BUILD_DIR)/deal-under

# Configured again each time, so that what install-deps has just added (GoogleTest, MinGW-w64,
# wine) is found. Skipped tests are listed with their reasons at the end.
test:
	@scripts/install-deps test
	@$(CONFIGURE) >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS); status=$$?; \
	  scripts/skipped-tests $(BUILD_DIR); exit $$status

# Folders that an install may create, so that uninstall can take away those it did create.
INSTALL_DIRS = share/doc/deal-under share/doc share/man/man1 share/man share bin .

install: all
	@for dir in $(INSTALL_DIRS); do path="$(DESTDIR)$(PREFIX)/$$dir"; path="$${path%/.}"; \
	  test -d "$$path" || echo "$$path"; done >$(BUILD_DIR)/install_dirs.txt
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	@sed 's|^|$(DESTDIR)|' $(BUILD_DIR)/install_manifest.txt >$(BUILD_DIR)/installed_files.txt

# cmake --install records every file it wrote (DESTDIR added above): exactly those go, then
# the folders that the install made, once they are empty.
uninstall:
	@test -f $(BUILD_DIR)/installed_files.txt || { echo "no install is recorded in $(BUILD_DIR)"; exit 1; }
	@xargs -r -d '\n' rm -fv <$(BUILD_DIR)/installed_files.txt
	@xargs -r -d '\n' rmdir --ignore-fail-on-non-empty <$(BUILD_DIR)/install_dirs.txt 2>/dev/null || true
	@rm -f $(BUILD_DIR)/install_manifest.txt $(BUILD_DIR)/installed_files.txt $(BUILD_DIR)/install_dirs.txt

package:
	@scripts/install-deps package
	@$(CONFIGURE) >/dev/null
	cmake --build $(BUILD_DIR) --target deal-under manual -j $(JOBS)
	cd $(BUILD_DIR) && cpack -G DEB -B packages
	@if command -v x86_64-w64-mingw32-g++ >/dev/null; then \
	  cmake --preset windows >/dev/null && cmake --build --preset windows && \
	  (cd $(BUILD_DIR)/windows && cpack -G ZIP -B ../packages); \
	else echo "no MinGW-w64: the Windows zip is not built (Debian: g++-mingw-w64-x86-64)"; fi
	@if command -v aarch64-linux-gnu-g++ >/dev/null; then \
	  cmake --preset linux-aarch64 >/dev/null && \
	  cmake --build --preset linux-aarch64 --target deal-under manual -j $(JOBS) && \
	  (cd $(BUILD_DIR)/linux-aarch64 && cpack -G DEB -B ../packages); \
	else echo "no aarch64 cross compiler: the arm64 package is not built (Debian: g++-aarch64-linux-gnu)"; fi
	@ls $(BUILD_DIR)/packages/*.deb $(BUILD_DIR)/packages/*.zip 2>/dev/null

# Each processor's tree is configured again, as for make test; its unit and process tests run
# under qemu-user. Skipped tests are listed with their reasons after each.
CROSS_PRESETS = linux-aarch64 linux-s390x

cross:
	@scripts/install-deps cross
	@for preset in $(CROSS_PRESETS); do \
	  cmake --preset $$preset >/dev/null && cmake --build --preset $$preset -j $(JOBS) || exit 1; \
	  ctest --preset $$preset -j $(JOBS); status=$$?; scripts/skipped-tests build/$$preset; \
	  [ $$status -eq 0 ] || exit $$status; \
	done

# Benchmarks: Google Benchmark for the parts, hyperfine for whole runs (see bench/README.md).
bench:
	@scripts/install-deps bench
	@$(CONFIGURE) >/dev/null
	cmake --build $(BUILD_DIR) --target deal-under deal_bench plain_deal write_floor -j $(JOBS)
	./$(BUILD_DIR)/bench/deal_bench --benchmark_repetitions=5 \
	  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
	bench/run.sh $(BUILD_DIR)

sanitize:
	@scripts/install-deps test
	@test -f $(BUILD_DIR)/sanitize/CMakeCache.txt || \
	  cmake -S . -B $(BUILD_DIR)/sanitize -DDEAL_UNDER_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD_DIR)/sanitize --target unit_tests -j $(JOBS)
	ctest --test-dir $(BUILD_DIR)/sanitize -L unit --output-on-failure -j $(JOBS)

fuzz:
	@scripts/install-deps fuzz
	@test -f $(BUILD_DIR)/fuzz/CMakeCache.txt || \
	  CXX=clang++ cmake -S . -B $(BUILD_DIR)/fuzz -DDEAL_UNDER_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD_DIR)/fuzz --target fuzz_dialogue -j $(JOBS)
	mkdir -p $(BUILD_DIR)/fuzz/corpus
	$(BUILD_DIR)/fuzz/tests/fuzz/fuzz_dialogue $(BUILD_DIR)/fuzz/corpus tests/fuzz/corpus \
	  -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(BUILD_DIR)/fuzz/ -print_final_stats=1

clean:
	rm -rf $(BUILD_DIR)
