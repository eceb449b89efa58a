#!/usr/bin/env bash
# Starts the local Firebird server on 127.0.0.1:3050 when it is not answering there yet.
# Debian's server binds to "localhost", which is ::1 alone where /etc/hosts names ::1 localhost
# (a stock Debian 12): the server is then bound to the IPv4 loopback, still reachable from this
# machine only. FIREBIRD_CONF names another configuration file (tests of this script).
set -euo pipefail
CONF=${FIREBIRD_CONF:-/etc/firebird/3.0/firebird.conf}
porta_aberta() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
if porta_aberta; then exit 0; fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

if [ -f "$CONF" ] && ! grep -Eq '^[[:space:]]*RemoteBindAddress[[:space:]]*=[[:space:]]*127\.0\.0\.1[[:space:]]*$' "$CONF"; then
  if grep -Eq '^[[:space:]]*RemoteBindAddress[[:space:]]*=' "$CONF"; then
    $SUDO sed -i -E 's/^[[:space:]]*RemoteBindAddress[[:space:]]*=.*/RemoteBindAddress = 127.0.0.1/' "$CONF"
  else
    echo 'RemoteBindAddress = 127.0.0.1' | $SUDO tee -a "$CONF" >/dev/null
  fi
fi
[ -n "${FIREBIRD_CONF:-}" ] && exit 0

# restart: a server already running on ::1 only takes the new address; a stopped one starts.
$SUDO service firebird3.0 restart >/dev/null 2>&1 || $SUDO /etc/init.d/firebird3.0 restart >/dev/null 2>&1 || true
for _ in $(seq 1 50); do
  porta_aberta && exit 0
  sleep 0.2
done
echo "O servidor Firebird não respondeu em 127.0.0.1:3050." >&2
exit 1
