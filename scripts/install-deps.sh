#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its benchmarks need, when they are missing.
# Idempotent: runs apt-get update and install only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git python3-minimal
  qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql libqt6opengl6-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libjpeg-dev libpng-dev libtiff-dev libmng-dev libopenjp2-7-dev
  libsane-dev sane-utils libxlsxwriter-dev libcups2-dev libsqlite3-dev libqpdf-dev poppler-utils unzip
  fonts-noto-cjk
  postgresql postgresql-contrib
  xvfb xauth openbox libxtst-dev
  clang clang-format libclang-rt-14-dev lld
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "error: these packages are missing and installing them needs root (sudo is not installed):" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
