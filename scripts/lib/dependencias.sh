#!/usr/bin/env bash
# Installs (apt-get) whatever the build, the tests and the demo need and the
# machine does not have yet.
set -euo pipefail
PACOTES=(
  build-essential cmake pkg-config git python3
  qt6-base-dev qt6-base-dev-tools libqt6sql6-psql libqt6sql6-mysql libgl-dev qt6-translations-l10n qt6-image-formats-plugins
  zlib1g-dev libzip-dev libcurl4-openssl-dev libjpeg-dev libpq-dev
  libgtest-dev libgmock-dev googletest
  postgresql-15 postgresql-client-15 mariadb-server mariadb-client
  clang-14 libclang-rt-14-dev
  xvfb x11-apps imagemagick zip unzip
  fonts-liberation2 poppler-utils python3-aiosmtpd openssl tzdata
)
faltam=()
for p in "${PACOTES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltam+=("$p")
done
if [ ${#faltam[@]} -gt 0 ]; then
  echo "Instalando: ${faltam[*]}"
  SUDO=""
  [ "$(id -u)" = 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${faltam[@]}" >/dev/null
fi
