#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer
# (into build-asan/, shared with fuzz.sh) and runs every test there. Fails on
# the first memory fault, undefined behaviour or leak, as on a failed test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/asan-env.sh
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
