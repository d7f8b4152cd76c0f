# Developer entry points. `make run` and `make test` install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps configure build run test bench package clean format windows test-windows

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd $(BUILD_DIR) && ./quelvo-pro

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD_DIR) --target benchmarks -j $(JOBS)
	cmake --build $(BUILD_DIR) --target run-benchmarks

package: build
	cd $(BUILD_DIR) && cpack -G DEB

# Windows: cross-built with mingw-w64 on a cross SDK cached under ~/.cache/quelvo-pro/, tested
# under Wine. `make windows` writes build-windows/quelvo-pro-*-win64.zip and the installer .exe.
# At most 16: a Qt compile can take a gigabyte of memory.
WINDOWS_JOBS ?= $(shell n=$(JOBS); [ $$n -gt 16 ] && n=16; echo $$n)

windows:
	JOBS=$(WINDOWS_JOBS) SDK_JOBS=$(WINDOWS_JOBS) bash scripts/windows/build.sh --package

test-windows:
	JOBS=$(WINDOWS_JOBS) SDK_JOBS=$(WINDOWS_JOBS) bash scripts/windows/test.sh

format:
	find src tools tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
