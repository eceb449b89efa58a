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

# --sanitizers: the same tests built with AddressSanitizer and UBSan, in a build folder of their own.
SANITIZERS=OFF
# The benchmarks are not tests: built here only when asked (BENCH=ON scripts/test.sh). A plain
# configure (the option's default) still builds them, so they keep compiling where they are used.
BENCH=${BENCH:-OFF}
if [ "${1:-}" = "--sanitizers" ]; then
  shift
  SANITIZERS=ON
  BENCH=OFF   # nor in the instrumented pass
  BUILD_DIR=${BUILD_DIR:-build-sanitizers}
  # Firebird's client library and Qt's plugins are not built with the sanitizers: leaks in them are
  # not ours, and the embedded engine's own threads outlive main().
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBALCORA_SANITIZERS=$SANITIZERS -DBALCORA_BENCH=$BENCH >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
cd "$BUILD_DIR"
ctest -j "$JOBS" --output-on-failure --timeout 600 "$@"
