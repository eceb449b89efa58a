#!/usr/bin/env bash
# Installs what is missing, builds, creates the embedded demo database (and its location file)
# when there is none or brings it up to the program's schema (backup first), and starts Balcora.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBALCORA_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target Balcora balcora-banco MonitorFiscalNF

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
# The NF-e command monitor beside it, on the fixed monitor folder; a monitor already serving that
# folder keeps it (the new one stops at once).
"$BUILD_DIR/apps/monitor/MonitorFiscalNF" >>"$BALCORA_RAIZ/MonitorFiscalNF.log" 2>&1 &
exec "$PROGRAMA/Balcora" "$@"
