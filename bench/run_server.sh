#!/usr/bin/env bash
# The registration run on PostgreSQL against psql running the same statements
# (bench_run_server), on a throw-away server of its own. FSYNC=off takes the
# disk's flushes out of both figures (the server then waits only on the
# network); the default keeps the server as a site runs it.
#   bash bench/run_server.sh [BUILD_DIR] [LINES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
dir=$(mktemp -d /tmp/exportdxf-bench-pg-XXXXXX)
trap 'bash tests/support/pgserver.sh stop "$dir"' EXIT
PG_FSYNC=${FSYNC:-on} bash tests/support/pgserver.sh start "$dir" src/data/schema/postgresql.sql
"$build/bin/bench_run_server" "$dir" "${2:-10000}"
