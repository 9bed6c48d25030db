#!/usr/bin/env bash
# Whole-process figure: ExportDxf started with "auto" on a list file of 10,000
# exported DXF files (none failed, so it closes by itself), offscreen, from
# start to its own exit, measured with hyperfine. The reference, measured in
# the same run the same way, is sqlite3's shell running the same statements as
# a script on the same database: the number allocation, then per line the
# probe "select 1", the purge delete by file path (without regard to case,
# along the NOCASE index, as the engine purges) and the insert, each in
# autocommit, then the result view. The script fails when the two sides did
# not register the same rows or a purge could not use the index. Both start every run from a copy of the
# same empty parts database (WAL, synchronous=NORMAL). Goal: ratio under 1.
# The work folder is made by mktemp: TMPDIR=/dev/shm takes the disk's flushes
# out of both figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${EXPORTDXF_BENCH_BUILD:-build-bench}
lines=${EXPORTDXF_BENCH_LINES:-10000}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEXPORTDXF_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target ExportDxf ErrorInfo >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/program" "$work/shell" "$work/empty"
cp "$build/bin/ExportDxf" "$build/bin/libErrorInfo.so" "$work/program/"
# The same program on an empty list file shows its fixed cost: start-up, the
# 100 ms start timer, the number allocation and closing.
cp "$build/bin/ExportDxf" "$build/bin/libErrorInfo.so" "$work/empty/"
: > "$work/empty/DxfFiles.TXT"

# The list file, and the same lines as the shell's script.
awk -v n="$lines" 'BEGIN {
    for (i = 0; i < n; i++) {
        v = sprintf("%c", 65 + i % 26); st = sprintf("ST%04d", i % 97)
        printf "1*PART-%07d*%s*%s*/srv/export/dxf/%s/PART-%07d-%s.dxf\r\n", i, v, st, st, i, v
    }
}' > "$work/program/DxfFiles.TXT"
import_no="DN$(date +%Y%m%d)001"
{
    echo "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
    echo "INSERT INTO TbTiMaxNo (TableName, CurNum) VALUES ('ExportDxfs', 1)" \
         "ON CONFLICT (TableName) DO UPDATE SET CurNum = CurNum + 1 RETURNING CurNum;"
    tr -d '\r' < "$work/program/DxfFiles.TXT" | awk -F'*' -v no="$import_no" '{
        printf "select 1;\ndelete from TbPartPdfs where FilePath = '\''%s'\'' COLLATE NOCASE;\n", $5
        printf "insert into TbPartPdfs (ImportNo, ComponentNo,ComponentVer,Station,FilePath,Success, Type) values ('\''%s'\'','\''%s'\'','\''%s'\'','\''%s'\'','\''%s'\'','\''%s'\'','\''dxf'\'');\n", no, $2, $3, $4, $5, $1
    }'
    echo "select * from vwPartPdfs where ImportNo='$import_no';"
} > "$work/shell/script.sql"

# The empty parts database each side starts from, made with Python's SQLite
# module: the shell has no cp936_length(), which the program registers for its
# size checks, and cannot take the program's schema. The shell's database
# checks sizes with length() instead, the same work per value.
python3 - "$work" src/data/schema/sqlite.sql <<'PY'
import sqlite3, sys
work, schema = sys.argv[1], open(sys.argv[2], encoding="utf-8").read()
def cp936_length(value):
    if value is None:
        return None
    if isinstance(value, bytes):
        return len(value)
    return len(str(value).encode("gbk", errors="replace"))
for side in ("program", "shell", "empty"):
    db = sqlite3.connect(f"{work}/empty-{side}.sqlite")
    db.execute("PRAGMA journal_mode=WAL")
    if side == "shell":
        db.executescript(schema.replace("cp936_length(", "length("))
    else:
        db.create_function("cp936_length", 1, cp936_length, deterministic=True)
        db.executescript(schema)
    db.close()
PY
cat > "$work/reset.sh" <<RESET
rm -f "$work/\$1"/PartsDb.sqlite* "$work/\$1"/Config/Config.ini
cp "$work/empty-\$1.sqlite" "$work/\$1/PartsDb.sqlite"
RESET

export QT_QPA_PLATFORM=offscreen
hyperfine -N --warmup 1 --runs "${EXPORTDXF_BENCH_RUNS:-10}" --export-csv "$work/times.csv" \
    --prepare "bash $work/reset.sh shell" --prepare "bash $work/reset.sh program" \
    --prepare "bash $work/reset.sh empty" \
    -n sqlite3 "sqlite3 -bail $work/shell/PartsDb.sqlite \".read $work/shell/script.sql\"" \
    -n ExportDxf "$work/program/ExportDxf auto" \
    -n empty "$work/empty/ExportDxf auto" >&2

# Both sides must have done the same work, or the ratio means nothing: fail
# loudly when either side registered other rows than the other, or when the
# reference's purge could not read along the index the engine's purge uses
# (a binary comparison cannot use the NOCASE index and scans the table).
rows_of() {
    sqlite3 "$1" "select ComponentNo, ComponentVer, Station, FilePath, Success, Type,
                         (select count(distinct ImportNo) from TbPartPdfs)
                  from vwPartPdfs order by RowNum"
}
rows_of "$work/program/PartsDb.sqlite" > "$work/program-rows.txt"
rows_of "$work/shell/PartsDb.sqlite" > "$work/shell-rows.txt"
for side in program shell; do
    n=$(wc -l < "$work/$side-rows.txt")
    [ "$n" = "$lines" ] || { echo "FAILED: $side registered $n rows, expected $lines" >&2; exit 1; }
done
cmp -s "$work/program-rows.txt" "$work/shell-rows.txt" ||
    { echo "FAILED: ExportDxf and the sqlite3 shell registered different rows" >&2; exit 1; }
purge=$(grep -m1 '^delete ' "$work/shell/script.sql")
for side in program shell; do
    plan=$(sqlite3 "$work/$side/PartsDb.sqlite" "EXPLAIN QUERY PLAN ${purge%;}")
    grep -q 'USING INDEX IX_TbPartPdfs_FilePath_NoCase' <<< "$plan" ||
        { echo "FAILED: the $side side's purge does not use the NOCASE index: $plan" >&2; exit 1; }
done
grep -q 'COLLATE NOCASE' src/data/schema/sqliteprocedures.cpp ||
    { echo "FAILED: the embedded database's purge no longer compares without regard to case" >&2; exit 1; }

# hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds).
# Medians, as the disk's flushes make single runs vary a lot; CPU time too.
awk -F, -v n="$lines" '
    $1 == "sqlite3" { ref = $4; refcpu = $5 + $6 }
    $1 == "ExportDxf" { prog = $4; progcpu = $5 + $6 }
    $1 == "empty" { fixed = $4 }
    END {
        printf "auto run of %d lines, start to self-close (median): ExportDxf %.0f ms, sqlite3 shell %.0f ms, ratio %.2f\n",
               n, prog * 1000, ref * 1000, prog / ref
        printf "of which fixed (ExportDxf on an empty list file: start-up, 100 ms start timer, closing): %.0f ms\n",
               fixed * 1000
        printf "CPU time (user+system, mean): ExportDxf %.0f ms, sqlite3 shell %.0f ms, ratio %.2f\n",
               progcpu * 1000, refcpu * 1000, progcpu / refcpu
        printf "goal ratio under 1: %s\n", (prog < ref ? "met" : "NOT met")
        exit (prog < ref ? 0 : 1)
    }' "$work/times.csv"
