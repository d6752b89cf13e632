# The two commands of the README. Both install what is missing, configure and build first:
# `make play` only the game, `make test` everything (the game, the tests, the benchmarks).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# A regular expression of test names `make test` leaves out (ctest -E); none by default.
TEST_EXCLUDE ?=

WEB_BUILD ?= build-web
PORT ?= 8080

.PHONY: play test build configure deps clean web web-serve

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
	@python3 scripts/test-summary $(BUILD) $(JOBS) '$(TEST_EXCLUDE)'

# The phone-browser build: scripts/web-deps installs the compiler and builds the libraries once
# into $(WEB_BUILD)/deps; then the game for WebAssembly with its page.
web:
	@bash scripts/web-deps $(WEB_BUILD)
	@emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(WEB_CMAKE_FLAGS) >/dev/null
	@cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "web: $(WEB_BUILD)/index.html is built; make web-serve serves it"

web-serve: web
	@python3 web/serve $(WEB_BUILD) $(PORT)

clean:
	rm -rf $(BUILD) $(WEB_BUILD)
