# The two set-up commands: `make run` and `make test`. Both install what is missing, then build incrementally.
BUILD     ?= build
BUILDTYPE ?= RelWithDebInfo
WERROR    ?= $(or $(APRUMETA_WERROR),OFF)
CTEST_ARGS ?=

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DAPRUMETA_WERROR=$(WERROR)

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD)

run: build
	@tools/run-demo.sh $(BUILD)

test: build
	tools/with-postgres.sh ctest --test-dir $(BUILD) --output-on-failure -j2 $(CTEST_ARGS)

bench: build
	tools/run-benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD)
