# The two set-up commands: `make run` and `make test`. Both install what is missing, then build incrementally.
BUILD     ?= build
BUILDTYPE ?= RelWithDebInfo
WERROR    ?= $(or $(APRUMETA_WERROR),OFF)
CTEST_ARGS ?=
# Rounds of each long kill run under `make soak`; CI runs a few.
SOAK_ROUNDS ?= 100
PREFIX    ?= /usr/local
SCREENSHOTS ?= $(BUILD)/screenshots
ASAN_BUILD ?= build-asan

.PHONY: all deps configure build run test test-asan soak bench screenshots screenshots-1366 format install package package-check clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DAPRUMETA_WERROR=$(WERROR)

# A build configured before with another WERROR is configured again.
configure: $(BUILD)/build.ninja
	@grep -qx "APRUMETA_WERROR:BOOL=$(WERROR)" $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DAPRUMETA_WERROR=$(WERROR)

build: deps configure
	cmake --build $(BUILD)

run: build
	@tools/run-demo.sh $(BUILD)

test: build
	tools/with-postgres.sh ctest --test-dir $(BUILD) --output-on-failure -j2 -LE soak $(CTEST_ARGS)

# The whole suite under AddressSanitizer and UBSan, in its own build folder (a Debug build).
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DAPRUMETA_SANITIZE=ON -DAPRUMETA_WERROR=$(WERROR)
	cmake --build $(ASAN_BUILD)
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    tools/with-postgres.sh ctest --test-dir $(ASAN_BUILD) --output-on-failure -j2 -LE "soak|bench|fuzz" $(CTEST_ARGS)

# The long kill runs (label soak), SOAK_ROUNDS rounds each.
soak: build
	APRUMETA_SOAK_ROUNDS=$(SOAK_ROUNDS) tools/with-postgres.sh ctest --test-dir $(BUILD) --output-on-failure -L soak $(CTEST_ARGS)

bench: build
	tools/run-benchmarks.sh $(BUILD)

# A PNG of every window of both programs, drawn offscreen on sample data, into SCREENSHOTS.
screenshots: deps configure
	cmake --build $(BUILD) --target aprumeta-screenshots
	$(BUILD)/bin/aprumeta-screenshots $(SCREENSHOTS)

# The same windows on a 1366 x 768 desktop with a window manager (Xvfb and Openbox), the whole screen.
screenshots-1366: deps configure
	cmake --build $(BUILD) --target aprumeta-screenshots
	tools/desktop-screenshots.sh $(BUILD) $(BUILD)/screenshots-1366 1366x768

# Formats every C++ file as .clang-format says (the format test checks it).
format:
	tools/check-format.sh --fix

# Installs the programs and their files under PREFIX (the configuration template always in /etc).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, $(BUILD)/aprumeta_<version>_amd64.deb.
package: build
	cmake --build $(BUILD) --target package

# The package installed, started and purged in a fresh Debian 12 root (as root; CI runs it).
package-check: package
	tools/package-check.sh $(BUILD)

clean:
	rm -rf $(BUILD)
