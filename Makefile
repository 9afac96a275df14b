# Thin wrapper over CMake presets. Every target first installs the Debian
# packages it needs that are missing (scripts/install-deps.sh names the sets):
# make run only the build tools, Qt and the libraries, the others their tools.
#   make run    build and open the window
#   make test   build and run the whole test suite
#   make asan / make tsan   the suite under the sanitizers
#   make soak   1,000 fetches through the window (also part of make test)
#   make bench  the benchmarks (release build)
#   make fuzz   each libFuzzer target for FUZZ_SECONDS (default 60) seconds (clang)
#   make package  the Debian package (release build), into build/package/
#   make windows-test   the core and presenter suite cross-built for Windows, run under Wine
#   make windows-bench  the extraction benchmarks under Wine
#   make windows-package  the Windows installer and .zip, installed and removed again under Wine
JOBS ?= $(shell nproc)
APP  := src/app/mernalt-lirvane

.PHONY: run test asan tsan soak bench fuzz package windows-deps windows-test windows-bench windows-package clean
# deps-run, deps-test, deps-package, deps-fuzz, deps-windows: one set each.
deps-%:
	@bash scripts/install-deps.sh $*

# Configures preset $(1) once, or again when its cache lacks the option $(2)
# (-DNAME=ON), then builds it.
define build_preset
	@test -f build/$(1)/CMakeCache.txt $(if $(2),&& grep -qx '$(patsubst -D%=ON,%:BOOL=ON,$(2))' build/$(1)/CMakeCache.txt) \
	  || cmake --preset $(1) $(2)
	cmake --build --preset $(1) -j $(JOBS)
endef

run: deps-run
	$(call build_preset,dev)
	./build/dev/$(APP)

test: deps-test
	$(call build_preset,dev,-DBUILD_TESTING=ON)
	ctest --preset dev -j $(JOBS)

asan: deps-test
	$(call build_preset,asan)
	ctest --preset asan -j $(JOBS)

tsan: deps-test
	$(call build_preset,tsan)
	ctest --preset tsan -j $(JOBS)

soak: deps-test
	$(call build_preset,dev,-DBUILD_TESTING=ON)
	ctest --preset dev -L soak

bench: deps-test
	$(call build_preset,release)
	bash scripts/bench.sh build/release

FUZZ_SECONDS ?= 60
fuzz: deps-fuzz
	$(call build_preset,fuzz)
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh build/fuzz

# Old .debs go first so build/package/ holds exactly the one just made. The
# package's documents are asked for, so a release build configured without
# them (by make bench, say) gets them now.
package: deps-package
	$(call build_preset,release,-DLIRVANE_PACKAGE_DOCS=ON)
	rm -f build/package/*.deb
	cpack --config build/release/CPackConfig.cmake -B build/package

# The cross compiler and Wine, then PCRE2, libcurl, GoogleTest and Google
# Benchmark built for Windows from Debian's sources, pinned by
# scripts/windows-deps.lock (cached under build/).
windows-deps: deps-windows
	bash scripts/windows-deps.sh

windows-test: windows-deps
	$(call build_preset,windows)
	ctest --preset windows -j $(JOBS)

windows-bench: windows-deps
	$(call build_preset,windows)
	bash scripts/windows-bench.sh build/windows

# Old packages go first so the folder holds exactly the ones just made.
windows-package: windows-deps
	$(call build_preset,windows)
	rm -rf build/windows-package
	bash scripts/windows-package.sh build/windows build/windows-package
	timeout --kill-after=10 600 bash scripts/wine-gui-run.sh --command \
	  'bash scripts/check-windows-package.sh build/windows-package --start "bash scripts/check-installed-window.sh"'

clean:
	rm -rf build
