#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer
# (into build-asan/, shared with fuzz.sh) and runs every test there. Fails on
# the first memory fault, undefined behaviour or leak, as on a failed test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/asan-env.sh
cmake --build "$build" -j"$(nproc)"
# Left out: a test that ends the server's connections every 10 to 70 ms and
# expects each reconnection to get a line through first; the sanitizers slow
# the program down past that rhythm (it runs in the ordinary build).
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" \
  -E '^PgRunTest\.ConnectionsEndedAtRandomMomentsLoseNoLineAndRegisterNoneTwice$'
