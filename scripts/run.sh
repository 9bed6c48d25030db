#!/usr/bin/env bash
# Sets up the machine, builds, and runs the program's main job in run/: the
# executable and its error-dialog library beside the sample list file, with the
# embedded parts database. Extra arguments go to the program (e.g. "auto").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

rm -rf run && mkdir -p run
cp build/bin/ExportDxf build/bin/ExportDxfSettings build/bin/libErrorInfo.so run/
cp examples/DxfFiles.TXT run/
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Qt wants a private runtime folder; a root shell often has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$PWD/run/.runtime"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
fi
# Ticking the auto-exit option lets a headless run end by itself.
if [ "${QT_QPA_PLATFORM:-}" = offscreen ]; then
  mkdir -p run/Config && printf '[option]\r\nclose=1\r\n' > run/Config/Config.ini
fi
status=0
timeout 120 ./run/ExportDxf "$@" || status=$?
echo "ExportDxf exited with code $status"
if [ -f run/PartsDb.sqlite ]; then
  echo "Registered in this run:"
  sqlite3 -header -column run/PartsDb.sqlite \
    "select RowNum, ImportNo, ComponentNo, ComponentVer, Station, SuccessName, FilePath
       from vwPartPdfs where ImportNo = (select max(ImportNo) from TbPartPdfs)"
fi
exit "$status"
