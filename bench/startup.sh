#!/usr/bin/env bash
# Start-up figure: wall time from starting ExportDxf to its first painted main
# window, offscreen, measured with hyperfine. ExportDxf runs in its start-up
# measurement mode (EXPORTDXF_EXIT_AFTER_FIRST_PAINT: it ends right after the
# first paint, runs nothing and writes nothing). The reference, measured in the
# same run the same way, is a bare Qt Widgets window of the same size: the
# ratio is what the program adds to what Qt itself costs. Goal: under 0.3 s.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${EXPORTDXF_BENCH_BUILD:-build-bench}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEXPORTDXF_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target ExportDxf bench_startup_reference >/dev/null

# A folder like a user's: the executable and its library, nothing else.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/bin/ExportDxf" "$build/bin/libErrorInfo.so" "$build/bin/bench_startup_reference" "$work/"

export QT_QPA_PLATFORM=offscreen EXPORTDXF_EXIT_AFTER_FIRST_PAINT=1
hyperfine -N --warmup 5 --runs "${EXPORTDXF_BENCH_RUNS:-50}" --export-csv "$work/times.csv" \
    -n reference "$work/bench_startup_reference" -n ExportDxf "$work/ExportDxf" >&2

# hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds).
awk -F, '
    $1 == "reference" { ref = $2 }
    $1 == "ExportDxf" { prog = $2; sd = $3 }
    END {
        printf "startup to first paint: ExportDxf %.1f ms (sd %.1f ms), bare Qt window %.1f ms, ratio %.2f\n",
               prog * 1000, sd * 1000, ref * 1000, prog / ref
        printf "goal under 300 ms: %s\n", (prog < 0.3 ? "met" : "NOT met")
        exit (prog < 0.3 ? 0 : 1)
    }' "$work/times.csv"
