#!/usr/bin/env bash
# Starts the local Firebird server (127.0.0.1:3050) when it is not answering yet.
set -euo pipefail
porta_aberta() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
if porta_aberta; then exit 0; fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO service firebird3.0 start >/dev/null 2>&1 || $SUDO /etc/init.d/firebird3.0 start >/dev/null 2>&1 || true
for _ in $(seq 1 50); do
  porta_aberta && exit 0
  sleep 0.2
done
echo "O servidor Firebird não respondeu em 127.0.0.1:3050." >&2
exit 1
