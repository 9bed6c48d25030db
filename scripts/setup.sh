#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks (as root) and builds into build/
# (with --packages-only, only installs).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake make g++ qt6-base-dev libsqlite3-dev sqlite3 libgtest-dev libbenchmark-dev
          fonts-wqy-microhei fonts-wine fontconfig xvfb xauth xdotool hyperfine clang-format
          clang libclang-rt-14-dev
          unixodbc unixodbc-dev tdsodbc odbc-postgresql postgresql-15 python3 nftables iproute2)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The sanitizer and fuzz scripts build elsewhere: they only want the packages.
[ "${1:-}" = --packages-only ] && exit 0

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${EXPORTDXF_CMAKE_ARGS:-} >/dev/null
cmake --build build -j"$(nproc)"
