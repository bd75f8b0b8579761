# The two everyday commands are `make run` and `make test`; both install what is missing first.
# Each has a build folder of its own, configured on every call, so neither changes the other's
# configuration: build/ holds everything built with warnings as errors for the tests, build-run/
# the program alone.
BUILD ?= build
RUN_BUILD ?= build-run
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# For a quicker run of one's own: CTEST_FLAGS="-LE soak" leaves out the soak tests, "-L unit" runs
# the unit tests alone.
CTEST_FLAGS ?=

.PHONY: all deps test-deps configure build run test bench fuzz package screenshot format \
	check-format tidy asan clean windows-deps windows windows-test

all: build

deps:
	scripts/install-deps build

test-deps:
	scripts/install-deps test

configure: deps
	cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
		-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF $(CMAKE_FLAGS)

build: configure
	cmake --build $(RUN_BUILD) -j $(JOBS) --target vihkura

run: build
	$(RUN_BUILD)/vihkura

# The benchmarks are built here too, though not run, so that a change that breaks one shows.
test: test-deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
		-DVIHKURA_BENCH=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

bench: test-deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIHKURA_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build build-bench -j $(JOBS)
	scripts/run-benchmarks build-bench

FUZZ_SECONDS ?= 30
fuzz: test-deps
	scripts/fuzz $(FUZZ_SECONDS)

package: deps
	cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack -G DEB

# The Windows build, cross-compiled with mingw-w64 against the Qt for Windows that install-deps
# puts in build-windows-qt/: the program, its core tests (run under Wine by windows-test), the
# zip vihkura-VERSION-win64.zip and the installer vihkura-VERSION-setup.exe.
WINDOWS_BUILD ?= build-windows
WINDOWS_QT := $(CURDIR)/build-windows-qt/qt-win
windows-deps:
	scripts/install-deps windows

windows: windows-deps
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
		-DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.toolchain.cmake \
		-DCMAKE_PREFIX_PATH=$(WINDOWS_QT) -DCMAKE_FIND_ROOT_PATH=$(WINDOWS_QT) \
		-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cd $(WINDOWS_BUILD) && cpack

windows-test: windows
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)

screenshot: build test-deps
	scripts/screenshot $(RUN_BUILD)/vihkura docs/screenshot.png

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

check-format: test-deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# clang-tidy with the checks of .clang-tidy, on the debug preset's compile_commands.json.
tidy:
	scripts/install-deps test dev
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)
	git ls-files '*.cpp' | xargs run-clang-tidy -p build-debug -quiet -j $(JOBS)

# The unit and window tests under AddressSanitizer and UBSan, built with clang: the asan preset.
asan: test-deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

clean:
	rm -rf $(BUILD) $(RUN_BUILD) build-bench build-package fuzz-build build-debug build-asan \
		build-tsan build-release $(WINDOWS_BUILD)
