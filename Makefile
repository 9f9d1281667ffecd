# Two entry points for a fresh machine: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_WERROR=ON

# libgl-dev: Qt's CMake files look for OpenGL; fonts-noto-cjk: the Japanese captions;
# libicu-dev: the search options' case folding, width and kana normalisation;
# qt6-translations-l10n: Qt's own dialogs in Japanese.
DEBIAN_PACKAGES := cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools \
	libgl-dev libzip-dev libgtest-dev libgmock-dev zip fonts-noto-cjk libicu-dev qt6-translations-l10n
# The benchmarks also run these reference tools (cksum and grep come with every system).
BENCH_PACKAGES := python3 time unzip

.PHONY: all deps bench-deps configure build run test test-tsan bench install clean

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

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-tsan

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

bench: bench-deps build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] && { echo "== $$b"; "$$b" || exit 1; }; done; true
	@for s in bench/*.sh; do [ -f "$$s" ] && { echo "== $$s"; BUILD_DIR=$(BUILD_DIR) bash "$$s" || exit 1; }; done; true

install: build
	cmake --install $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(TSAN_BUILD_DIR)
