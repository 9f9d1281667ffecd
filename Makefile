# Two entry points for a fresh machine: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_WERROR=ON

# libgl-dev: Qt's CMake files look for OpenGL; fonts-noto-cjk: the Japanese captions;
# fonts-noto-color-emoji: emoji in file names, drawn in colour rather than as boxes;
# libicu-dev: the search options' case folding, width and kana normalisation;
# qt6-translations-l10n: Qt's own dialogs in Japanese; libxxhash-dev: the content
# hashes of the facts files, xxhash: the tests check them with xxh128sum; zlib1g-dev: the treemap's
# PNG files (the command line links no Qt Gui), and the
# hostile-archive tests deflate their own members.
DEBIAN_PACKAGES := cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools \
	libgl-dev libzip-dev libxxhash-dev xxhash zlib1g-dev libgtest-dev libgmock-dev zip fonts-noto-cjk fonts-noto-color-emoji libicu-dev qt6-translations-l10n
# The benchmarks also run these reference tools (cksum, find and grep come with
# every system): ripgrep, unzip and 7zip; zip makes archives to test, GNU time
# reads peak memory; cmp comes from diffutils.
BENCH_PACKAGES := python3 time unzip zip ripgrep 7zip diffutils
# `make run-xvfb`: the program on a virtual display, for a machine without one.
HEADLESS_PACKAGES := xvfb

.PHONY: all deps bench-deps configure build run run-xvfb test test-tsan test-asan fuzz bench install clean

all: build

# Installs what is missing from Debian's packages; as a normal user prints the line to run.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = "0" ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing </dev/null; \
	  else \
	    echo "Missing packages. Run:"; \
	    echo "  sudo apt-get update && sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_missing,$(DEBIAN_PACKAGES))

bench-deps:
	$(call install_missing,$(BENCH_PACKAGES))

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/app/zorvik

run-xvfb: build
	$(call install_missing,$(HEADLESS_PACKAGES))
	xvfb-run -a -s "-screen 0 1600x900x24" $(BUILD_DIR)/src/app/zorvik

# ZORVIK_HEAVY_TESTS=1 make test also writes and reads a 2 GiB list (2 GiB of
# disk, 3.5 GiB of memory, a few seconds); left out by default.
test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-tsan
	$(MAKE) --no-print-directory test-asan

# The test programs that run work on threads (label `threads`), built again
# with ThreadSanitizer in a build of their own; any report fails the run.
# Qt is not instrumented: the copies its own code makes are not checked, and
# tests/tsan.supp names its internal hand-overs (see there).
TSAN_BUILD_DIR ?= build-tsan
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_BUILD_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS) --target thread_tests
	cd $(TSAN_BUILD_DIR) && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS="halt_on_error=1 exitcode=66 ignore_interceptors_accesses=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  ctest -L threads --no-tests=error --output-on-failure -j $(JOBS)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer;
# any report ends that test with a failure. -O1 keeps the build short on two cores.
ASAN_BUILD_DIR ?= build-asan
ASAN_SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
ASAN_CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
	-DCMAKE_CXX_FLAGS="$(ASAN_SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(ASAN_SANITIZE)" \
	-DZORVIK_WERROR=ON -DZORVIK_BUILD_BENCH=OFF
ASAN_ENV := ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

test-asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) $(ASAN_CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && $(ASAN_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# libFuzzer targets (clang); each runs FUZZ_SECONDS and keeps new inputs in
# $(FUZZ_BUILD_DIR)/corpus/<target>, beside the checked-in corpus it starts from;
# no single allocation may pass 64 MiB, the bound hostile input is held to.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := sizetext crc16 zipcheck listreader comparison facts
FUZZ_PACKAGES := clang
# The list reader starts a worker per usable core on every read; held to one
# core, a run on small inputs spends its time reading, not starting threads.
FUZZ_CPU = $(shell sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)

fuzz:
	$(call install_missing,$(FUZZ_PACKAGES))
	cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZORVIK_FUZZ=ON -DZORVIK_BUILD_TESTS=OFF -DZORVIK_BUILD_BENCH=OFF -DZORVIK_WERROR=ON
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) $(addprefix --target fuzz_,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD_DIR)/corpus/$$t $(FUZZ_BUILD_DIR)/artifacts/$$t && \
	  echo "== fuzz_$$t for $(FUZZ_SECONDS) s" && \
	  dict=""; [ -f tests/fuzz/$$t.dict ] && dict=-dict=tests/fuzz/$$t.dict; \
	  taskset -c $(FUZZ_CPU) $(FUZZ_BUILD_DIR)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -malloc_limit_mb=64 -timeout=10 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD_DIR)/artifacts/$$t/ $$dict \
	    $(FUZZ_BUILD_DIR)/corpus/$$t tests/data/fuzz/$$t || exit 1; \
	done

# Each ratio is a median of paired runs (bench/lib/timing.sh); the machine's
# load is printed before and after, as a busy machine moves every figure.
bench: bench-deps build
	@echo "== load: $$(uptime)"
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] && { echo "== $$b"; "$$b" || exit 1; }; done; true
	@for s in bench/*.sh; do [ -f "$$s" ] && { echo "== $$s"; BUILD_DIR=$(BUILD_DIR) bash "$$s" || exit 1; }; done; true
	@echo "== load: $$(uptime)"

install: build
	cmake --install $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(TSAN_BUILD_DIR) $(ASAN_BUILD_DIR) $(FUZZ_BUILD_DIR)
