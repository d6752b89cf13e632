# The two commands of the README. Both install what is missing, configure and build first:
# `make play` only the game, `make test` everything (the game, the tests, the benchmarks).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: play test build configure deps clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target stonewood
	@./$(BUILD)/stonewood play $(ARGS)

# Quiet when all pass (one line per group of tests); ctest's whole output when one fails.
test: build
	@python3 scripts/test-summary $(BUILD) $(JOBS)

clean:
	rm -rf $(BUILD)
