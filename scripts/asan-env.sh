# Sourced by sanitize.sh and fuzz.sh: installs what they need, sets the
# sanitizers' options and configures the one build folder both use (clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, libFuzzer's coverage), so
# that when both run, everything is compiled once.
# Sets `build` to that folder (EXPORTDXF_ASAN_BUILD, default build-asan).
bash scripts/setup.sh --packages-only

build=${EXPORTDXF_ASAN_BUILD:-build-asan}
# Leaks are reported at exit; the suppressions name the libraries' own
# process-lifetime allocations (see the file). Any finding fails the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_init_order=1:check_initialization_order=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DEXPORTDXF_FUZZ=ON "${launcher[@]}" >/dev/null
