#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache mold pkg-config git
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase libqt6svg6
  firebird3.0-server-core firebird3.0-utils firebird3.0-server firebird-dev
  libxml2-dev libxml2-utils libxmlsec1-dev xmlsec1
  libssl-dev libcurl4-openssl-dev zlib1g-dev
  libzint-dev libcpp-httplib-dev libxlsxwriter-dev
  poppler-utils zbar-tools xvfb xauth fonts-dejavu-core fonts-liberation
  locales unzip qt6-translations-l10n
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # firebird3.0-server asks for a SYSDBA password through debconf; let it generate one.
  echo "firebird3.0-server shared/firebird/enabled boolean true" | $SUDO debconf-set-selections || true
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
