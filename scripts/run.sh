#!/usr/bin/env bash
# Installs what is missing, builds, creates the embedded demo database (and its location file)
# when there is none or brings it up to the program's schema (backup first), and starts Balcora
# (or, with --ecf, the point-of-sale program ECF on the same database).
set -euo pipefail
cd "$(dirname "$0")/.."

PROGRAMA_ECF=0
if [ "${1:-}" = "--ecf" ]; then
  PROGRAMA_ECF=1
  shift
fi

scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBALCORA_TESTS=OFF -DBALCORA_O1=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target Balcora ECF balcora-banco MonitorFiscalNF

PROGRAMA="$BUILD_DIR/apps/balcora"
export BALCORA_RAIZ=${BALCORA_RAIZ:-$HOME/.balcora}
BANCO=${BALCORA_BANCO:-$BALCORA_RAIZ/dados/BALCORA.FDB}
mkdir -p "$PROGRAMA/temp" "$(dirname "$BANCO")"
if [ ! -f "$BANCO" ]; then
  "$BUILD_DIR/db/balcora-banco" "$BANCO"
else
  "$BUILD_DIR/db/balcora-banco" --atualiza "$BANCO"
fi
if [ ! -f "$PROGRAMA/temp/CVBanco.dll" ]; then
  printf '%s\r\n' "$BANCO" > "$PROGRAMA/temp/CVBanco.dll"
fi
# ECF's connection file beside it names the same database (the password, for a server, is the
# workstation's private setting, as for Balcora).
if [ ! -f "$BUILD_DIR/apps/ecf/cvc.ini" ]; then
  printf 'Database=%s\n' "$BANCO" > "$BUILD_DIR/apps/ecf/cvc.ini"
fi
if [ "$PROGRAMA_ECF" = 1 ]; then
  exec "$BUILD_DIR/apps/ecf/ECF" "$@"
fi
# The NF-e command monitor beside it, on the fixed monitor folder; a monitor already serving that
# folder keeps it (the new one stops at once).
"$BUILD_DIR/apps/monitor/MonitorFiscalNF" >>"$BALCORA_RAIZ/MonitorFiscalNF.log" 2>&1 &
exec "$PROGRAMA/Balcora" "$@"
