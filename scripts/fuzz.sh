#!/usr/bin/env bash
# Builds the fuzz targets (into build-asan/, shared with sanitize.sh) and runs
# each from its seed corpus in fuzz/corpus/ for EXPORTDXF_FUZZ_SECONDS (20 s
# by default). Inputs found along the way are kept in the build folder, never
# in the repository. Fails when any target crashes, breaks one of its checks,
# hangs or leaks; the input that did it is left in <build>/fuzz-crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/asan-env.sh
seconds=${EXPORTDXF_FUZZ_SECONDS:-20}

targets=()
for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/fuzz-crashes"
failed=()
for t in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$t"
  mkdir -p "$corpus"
  log="$build/fuzz-crashes/$t.log"
  status=0
  "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$t-" \
    "$corpus" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    echo "fuzz_$t: ${runs:-?} inputs in ${seconds} s, nothing found"
  else
    echo "fuzz_$t: FAILED after ${runs:-?} inputs (exit $status); log: $log"
    tail -40 "$log"
    failed+=("$t")
  fi
done
if ((${#failed[@]})); then
  echo "Fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
echo "All ${#targets[@]} fuzz targets ran without finding anything."
