#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the ordinary build, then
# each fuzz target for a bounded time, then every test again under
# AddressSanitizer and UndefinedBehaviorSanitizer (the last two share one
# clang build in build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/fuzz.sh
bash scripts/sanitize.sh
