#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (embedded engine and, for the
# tests labelled "servidor", the local Firebird server, started here when it is not running).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/start-firebird.sh

# The local server's SYSDBA password, for the tests labelled "servidor" (the file is root's own).
if [ -z "${BALCORA_SENHA_BANCO:-}" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  BALCORA_SENHA_BANCO=$($SUDO cat /etc/firebird/3.0/SYSDBA.password 2>/dev/null | sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' || true)
  export BALCORA_SENHA_BANCO
fi

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
cd "$BUILD_DIR"
ctest -j "$JOBS" --output-on-failure --timeout 600 "$@"
