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
# The plain pass builds in a folder of its own: it compiles the product's libraries at -O1 (see
# BALCORA_O1 in CMakeLists.txt), while scripts/run.sh builds the program as it ships, at -O2, in
# "build". With the benchmarks (BENCH=ON), which measure the code as it ships, it keeps -O2.
O1=ON
[ "$BENCH" = ON ] && O1=OFF
BUILD_DIR=${BUILD_DIR:-build-testes}
JOBS=${JOBS:-$(nproc)}
# The tests wait on the local server and on the processes they start for part of their time: half
# as many test processes again as cores keep the processors busy (measured on 2 cores: the whole run
# 15.7 -> 13.0 minutes of wall time for the same processor time). CTEST_JOBS overrides.
CTEST_JOBS=${CTEST_JOBS:-$(( JOBS + (JOBS + 1) / 2 ))}
# Libraries and test programs compiled in batches of sources (UNITY=OFF compiles file by file).
UNITY=${UNITY:-ON}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBALCORA_SANITIZERS=$SANITIZERS \
  -DBALCORA_BENCH=$BENCH -DBALCORA_UNITY_BUILD=$UNITY -DBALCORA_O1=$O1 >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
cd "$BUILD_DIR"
rm -f Testing/Temporary/LastTest.log
set +e
ctest -j "$CTEST_JOBS" --output-on-failure --timeout 600 "$@"
rc=$?
set -e
# A CTest test runs several test cases in one process, so a case that skips itself for want of a
# tool (unzip, zbarimg, strace; root to mount a test disk) does not show in CTest's summary: named
# here. The "...Filho" cases are children started by other tests, skipped when run on their own.
if [ -f Testing/Temporary/LastTest.log ]; then
  pulados=$(sed -n 's/^\[  SKIPPED \] \([A-Za-z0-9_/]*\.[A-Za-z0-9_/]*\)$/\1/p' Testing/Temporary/LastTest.log |
            grep -v 'Filho\.' | sort -u || true)
  if [ -n "$pulados" ]; then
    echo "Casos de teste pulados (o motivo está na saída de cada um, em $BUILD_DIR/Testing/Temporary/LastTest.log):"
    echo "$pulados" | sed 's/^/  /'
  fi
fi
exit "$rc"
