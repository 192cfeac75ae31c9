# deal-under's make targets. A new user needs only the first three; each installs what it needs.
#   make            build the program (release) into build/deal-under
#   make run        build if needed, then start deal-under at the terminal
#   make test       build if needed, then run every test, in build/test; WINDOWS=off leaves out
#                   the Windows build and its tests under wine, and installs neither MinGW-w64 nor
#                   wine
#   make install    install deal-under, its manual page and documents under PREFIX (/usr/local),
#                   honouring DESTDIR
#   make uninstall  remove what `make install` with the same PREFIX and DESTDIR installed
#   make package    build/packages: a Debian package built with Debian's hardening flags, and an
#                   arm64 one and a Windows zip where their cross compilers are installed
#   make dist       build/deal-under-VERSION.tar.gz, the source tarball, whose make package gives
#                   the same packages as the git checkout's
#   make cross      the program for Linux on 64-bit ARM and on s390x (big-endian), tested under qemu
#   make bench      the benchmarks and the figures table (bench/README.md)
#   make sanitize   the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   make fuzz       the dialogue fuzzed with libFuzzer for FUZZ_SECONDS
#   make picture    doc/periods.svg, the period of every deck size from 1 to 100000, drawn
#                   from deal-under --period 1-100000 (PICTURE=file draws it there instead)
#   make format     lay out every C++ file by .clang-format
#   make clean      remove the build folder
#   make help       show this list
BUILD_DIR ?= build
PREFIX ?= /usr/local
WINDOWS ?= on
FUZZ_SECONDS ?= 300
PICTURE ?= doc/periods.svg
JOBS := $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory
# make test's tree, where make bench builds too. It sits in the build folder beside the user's
# build, as do make package's trees, the sanitizer's and the fuzzer's.
TEST_DIR = $(BUILD_DIR)/test
space := $() $()

# Runs install-deps for the uses $(1), unless it found nothing missing for them since Debian
# packages were last installed or removed and since the script last changed (its stamp is newer
# than both): checking each package would take most of a build that has nothing to do.
deps = stamp=$(BUILD_DIR)/deps-$(subst $(space),-,$(strip $(1))).stamp; \
  test $$stamp -nt /var/lib/dpkg/status && test $$stamp -nt scripts/install-deps || \
  { scripts/install-deps $(1) && mkdir -p $(BUILD_DIR) && touch $$stamp; }

# Empties build folder $(1) where another generator made it (an older checkout's Makefiles), but
# for the wine prefix, which takes a minute to make; leaves `cache` naming its cache.
for_ninja = cache=$(1)/CMakeCache.txt; \
  if test -f $$cache && ! grep -qxF CMAKE_GENERATOR:INTERNAL=Ninja $$cache; then \
    find $(1) -mindepth 1 -maxdepth 1 ! -name wineprefix -exec rm -rf {} +; fi

# Configures build folder $(1) with Ninja and the cache settings $(2) where it has no
# configuration yet, holds other values for them, or Debian packages were installed since it was
# last configured here (so that what install-deps has just added, GoogleTest or wine, is found).
# The stamp records that configuration: CMake leaves its cache's time alone when nothing
# changed, so the cache cannot tell. cmake --build itself configures again when a CMakeLists.txt
# changed.
configure = $(call for_ninja,$(1)); stamp=$(1)/configured.stamp; \
  if ! test -f $$stamp || ! test -f $$cache || test /var/lib/dpkg/status -nt $$stamp || \
     ! (for setting in $(2); do grep -qxF "$$setting" $$cache || exit 1; done); then \
    cmake -G Ninja -S . -B $(1) $(addprefix -D,$(2)) >/dev/null && touch $$stamp; fi
# Says so before a build of $(2) in $(1) that has work to do, so a first build is not silent.
announce = { test -f $(1)/build.ninja && ninja -C $(1) -n $(2) | grep -q '^ninja: no work to do'; } || \
  echo "building $(2)..."
RELEASE = CMAKE_BUILD_TYPE:STRING=Release
# A user's or a packager's build: warnings are not errors, since a newer compiler may warn where
# ours does not, and no tests. Every setting is given, so no other target's choice lingers.
USER = $(RELEASE) DEAL_UNDER_WERROR:BOOL=OFF BUILD_TESTING:BOOL=OFF
# The targets for developers and CI treat warnings as errors.
DEVELOPER = DEAL_UNDER_WERROR:BOOL=ON
CHECKED = CMAKE_BUILD_TYPE:STRING=RelWithDebInfo $(DEVELOPER)
WINDOWS_USE = $(if $(filter off OFF Off 0 no NO false FALSE,$(WINDOWS)),,windows)

.PHONY: all run test install uninstall package dist cross bench sanitize fuzz picture format clean help

all:
	@$(call deps,build)
	@$(call configure,$(BUILD_DIR),$(USER) CMAKE_INSTALL_PREFIX:PATH=$(PREFIX))
	@cmake --build $(BUILD_DIR) --target deal-under manual -j $(JOBS)
	@echo "deal-under is built: $(BUILD_DIR)/deal-under (make run starts it, make install installs it)"

# Ctrl+C ends the program by SIGINT, as the banner says it will, and make with it: the shell
# waits for the program and then ends well, so make has no failed command to report. make takes
# the interrupt too, and its handler waits for the recipe and then ends make by the same signal;
# but were the recipe gone before that handler began, make's main loop could have taken its end
# already, and the handler, finding no child left, would end make with status 2 ("wait: No child
# processes"). So the recipe stays while the interrupt is still pending for make, as Linux shows
# in /proc (elsewhere it ends at once).
make_interrupt_pending = grep -qE '^(SigPnd|ShdPnd):.*[2367abef]$$' /proc/$$PPID/status 2>/dev/null
run:
	@$(call deps,build)
	@$(call announce,$(BUILD_DIR),deal-under)
	@$(call configure,$(BUILD_DIR),$(USER) CMAKE_INSTALL_PREFIX:PATH=$(PREFIX))
	@cmake --build $(BUILD_DIR) --target deal-under -j $(JOBS) >/dev/null
	@trap : INT; $(BUILD_DIR)/deal-under; status=$$?; \
	  while $(make_interrupt_pending); do sleep 0.01; done; [ $$status -eq 130 ] || exit $$status

# WINDOWS=off leaves out MinGW-w64, wine and the Windows build. Skipped tests are listed with
# their reasons at the end.
test:
	@$(call deps,test $(WINDOWS_USE))
	@$(call configure,$(TEST_DIR),$(RELEASE) $(DEVELOPER) BUILD_TESTING:BOOL=ON DEAL_UNDER_WINDOWS:BOOL=$(WINDOWS) \
	  DEAL_UNDER_MAKEFILE_TESTS:BOOL=ON)
	cmake --build $(TEST_DIR) -j $(JOBS)
	@ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS) --output-junit Testing/results.xml; \
	  status=$$?; scripts/skipped-tests $(TEST_DIR)/Testing/results.xml; exit $$status

# What make install puts under PREFIX, after the install rules in CMakeLists.txt: uninstall
# removes exactly these, with or without the build folder (tests/check-uninstall holds the two
# to each other).
INSTALLED_FILES = bin/deal-under share/man/man1/deal-under.1.gz share/man/ja/man1/deal-under.1.gz \
  share/doc/deal-under/README share/doc/deal-under/README.ja share/doc/deal-under/changelog.gz \
  share/doc/deal-under/copyright share/doc/deal-under/examples/period-table \
  share/bash-completion/completions/deal-under
# Of the folders that hold them and those above PREFIX, deepest first, make install notes in
# INSTALL_RECORD the ones it made (keeping an earlier install's notes), and uninstall removes
# those once empty: never a folder that was there before or that holds other files. An install
# staged under DESTDIR, as for a package, keeps no record, so that it holds exactly what the
# package holds but lintian's override, which only the Debian package carries; uninstall removes
# its files. Where PREFIX/bin is not on the PATH, install says so: neither the command nor its
# manual (which man finds beside a folder of the PATH) is found in that shell.
INSTALL_DIRS = share/doc/deal-under/examples share/doc/deal-under share/doc share/man/man1 share/man/ja/man1 share/man/ja share/man \
  share/bash-completion/completions share/bash-completion share bin .
INSTALL_RECORD = share/doc/deal-under/made-folders
folders = { for dir in $(INSTALL_DIRS); do path="$(PREFIX)/$$dir"; echo "$${path%/.}"; done; \
  path="$(PREFIX)"; while path="$${path%/*}"; [ -n "$$path" ]; do echo "$$path"; done; }

install: all
	@$(if $(DESTDIR),:,{ cat "$(PREFIX)/$(INSTALL_RECORD)" 2>/dev/null; \
	  $(folders) | while read -r dir; do test -d "$$dir" || echo "$$dir"; done; } \
	  >$(BUILD_DIR)/made-folders)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	@$(if $(DESTDIR),:,sort -u $(BUILD_DIR)/made-folders >"$(PREFIX)/$(INSTALL_RECORD)")
	@[ -n "$(DESTDIR)" ] || case ":$$PATH:" in *":$(PREFIX)/bin:"* | *":$(PREFIX)/bin/:"*) ;; \
	  *) echo 'note: $(PREFIX)/bin is not on PATH, so this shell finds neither deal-under nor its manual:' \
	    'export PATH="$(PREFIX)/bin:$$PATH" (README.md, Installing)' ;; esac

uninstall:
	@made=$$(cat "$(DESTDIR)$(PREFIX)/$(INSTALL_RECORD)" 2>/dev/null); \
	  for file in $(INSTALLED_FILES) $(INSTALL_RECORD); do rm -fv "$(DESTDIR)$(PREFIX)/$$file"; done; \
	  $(folders) | while read -r dir; do \
	    if echo "$$made" | grep -qxF "$$dir"; then rmdir -v "$(DESTDIR)$$dir" 2>/dev/null || true; fi; \
	  done

# Each package is built in a tree of its own, with the settings of a user's build; the Debian
# packages with Debian's flags too. Cross compilers are not installed for it: a packager who
# wants the arm64 package or the zip installs them (install-deps cross, windows).
DEBIAN = $(USER) DEAL_UNDER_DEBIAN_FLAGS:BOOL=ON
toolchain = CMAKE_TOOLCHAIN_FILE:FILEPATH=$(CURDIR)/cmake/$(1).cmake

# Packages built twice are the same bits, in any folder, time zone or umask, from a git checkout
# or from the source tarball: every date in them (file times, the manual's date, the Windows
# program's link time) is the change log's latest entry's, which both carry, as a Debian package
# takes its date from debian/changelog; unless SOURCE_DATE_EPOCH says otherwise.
CHANGELOG_DATE = $(shell date -d "$$(sed -n 's/^ -- .*>  //p' doc/changelog | head -n 1)" +%s)
package dist: export SOURCE_DATE_EPOCH := $(or $(SOURCE_DATE_EPOCH),$(CHANGELOG_DATE))
# CPack stages package $(2) in tree $(1); build/packages gets the package alone. The folders it
# stages are made as the umask has them, whatever CMake asks for, and a zip holds local times: so
# it packs at umask 022, as Debian's folders are, and in UTC.
cpack = rm -rf $(BUILD_DIR)/$(1)/cpack && \
  (cd $(BUILD_DIR)/$(1) && umask 022 && TZ=UTC0 cpack -G $(2) -B cpack >/dev/null) && \
  mkdir -p $(BUILD_DIR)/packages && \
  cp $(BUILD_DIR)/$(1)/cpack/*.$(3) $(BUILD_DIR)/packages/ && \
  ls $(BUILD_DIR)/$(1)/cpack/*.$(3) | sed 's|.*/|package: $(BUILD_DIR)/packages/|'

package:
	@$(call deps,package)
	@$(call configure,$(BUILD_DIR)/package-deb,$(DEBIAN))
	cmake --build $(BUILD_DIR)/package-deb --target deal-under manual -j $(JOBS)
	@$(call cpack,package-deb,DEB,deb)
	@if command -v aarch64-linux-gnu-g++ >/dev/null; then \
	  $(call configure,$(BUILD_DIR)/package-arm64,$(DEBIAN) $(call toolchain,aarch64-linux-gnu)) && \
	  cmake --build $(BUILD_DIR)/package-arm64 --target deal-under manual -j $(JOBS) && \
	  $(call cpack,package-arm64,DEB,deb); \
	else echo "no aarch64 cross compiler: the arm64 package is not built (Debian: g++-aarch64-linux-gnu)"; fi
	@if command -v x86_64-w64-mingw32-g++ >/dev/null; then \
	  $(call configure,$(BUILD_DIR)/package-zip,$(USER) $(call toolchain,mingw-w64)) && \
	  cmake --build $(BUILD_DIR)/package-zip --target deal-under -j $(JOBS) && \
	  $(call cpack,package-zip,ZIP,zip); \
	else echo "no MinGW-w64: the Windows zip is not built (Debian: g++-mingw-w64-x86-64)"; fi

# The source tarball, deal-under-VERSION.tar.gz, unpacks into one folder of that name. It holds
# the files under version control, as the working tree has them; made from an unpacked tarball,
# which has no .git, every file but the build folder's. Its bits depend on those files alone:
# names in order, times the change log's, owner root, modes as git keeps them.
VERSION = $(shell sed -n 's/^project.deal-under VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
DIST = deal-under-$(VERSION)
dist:
	@mkdir -p $(BUILD_DIR)
	@{ if test -e .git; then git ls-files -z; \
	  else find . \( -path ./build -o -path './$(BUILD_DIR)' \) -prune -o -type f -printf '%P\0'; fi; } | \
	  LC_ALL=C sort -z | tar --create --null --files-from=- --format=gnu --mtime=@$$SOURCE_DATE_EPOCH \
	    --owner=0 --group=0 --numeric-owner --mode=go=u-w --transform='s,^,$(DIST)/,' | \
	  gzip -9n >$(BUILD_DIR)/$(DIST).tar.gz
	@echo "dist: $(BUILD_DIR)/$(DIST).tar.gz"

# Each processor's tree is configured again, as for make test; its unit and process tests run
# under qemu-user. Skipped tests are listed with their reasons after each.
CROSS_PRESETS = linux-aarch64 linux-s390x

cross:
	@$(call deps,cross)
	@for preset in $(CROSS_PRESETS); do \
	  $(call for_ninja,build/$$preset); \
	  cmake --preset $$preset >/dev/null && cmake --build --preset $$preset -j $(JOBS) || exit 1; \
	  ctest --preset $$preset -j $(JOBS) --output-junit Testing/results.xml; status=$$?; \
	  scripts/skipped-tests build/$$preset/Testing/results.xml; \
	  [ $$status -eq 0 ] || exit $$status; \
	done

# Benchmarks: Google Benchmark for the parts, hyperfine for whole runs (see bench/README.md).
bench:
	@$(call deps,bench)
	@$(call configure,$(TEST_DIR),$(RELEASE) $(DEVELOPER) DEAL_UNDER_BENCHMARKS:BOOL=ON)
	cmake --build $(TEST_DIR) --target deal-under deal_bench plain_deal write_floor terminal_bench -j $(JOBS)
	$(TEST_DIR)/bench/deal_bench --benchmark_repetitions=5 \
	  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
	bench/run.sh $(TEST_DIR)

sanitize:
	@$(call deps,test)
	@$(call configure,$(BUILD_DIR)/sanitize,$(CHECKED) DEAL_UNDER_SANITIZE:BOOL=ON)
	cmake --build $(BUILD_DIR)/sanitize --target unit_tests -j $(JOBS)
	ctest --test-dir $(BUILD_DIR)/sanitize -L unit --output-on-failure -j $(JOBS)

fuzz:
	@$(call deps,fuzz)
	@export CXX=clang++; \
	  $(call configure,$(BUILD_DIR)/fuzz,$(CHECKED) DEAL_UNDER_FUZZ:BOOL=ON)
	cmake --build $(BUILD_DIR)/fuzz --target fuzz_dialogue -j $(JOBS)
	mkdir -p $(BUILD_DIR)/fuzz/corpus
	$(BUILD_DIR)/fuzz/tests/fuzz/fuzz_dialogue $(BUILD_DIR)/fuzz/corpus tests/fuzz/corpus \
	  -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(BUILD_DIR)/fuzz/ -print_final_stats=1

# The picture in the READMEs, from the program's own table: 100000 periods on a grid of 360 columns
# and 200 rows of which each period's logarithm, up to 114 decades, fills one cell. CI draws it
# again into the build folder and holds it to the committed one.
picture: all
	@$(call deps,picture)
	$(BUILD_DIR)/deal-under --period 1-100000 >$(BUILD_DIR)/periods.txt
	awk -v COLUMNS=360 -v ROWS=200 -v LAST=100000 -v DECADES=114 -f doc/periods.awk \
	  $(BUILD_DIR)/periods.txt >$(BUILD_DIR)/periods.runs
	gnuplot -c doc/periods.gp $(BUILD_DIR)/periods.runs $(PICTURE)

# Every C++ file, laid out by the rules in .clang-format.
format:
	@$(call deps,format)
	clang-format -i $(shell find src tests bench -name '*.cpp' -o -name '*.h')

clean:
	rm -rf $(BUILD_DIR)

# The list at the top of this file.
help:
	@sed -n '/^[^#]/q; s/^# \{0,1\}//p' $(firstword $(MAKEFILE_LIST))
