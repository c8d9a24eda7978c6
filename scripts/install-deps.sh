#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Plexato
# needs, and nothing else. Safe to run again: it only calls apt-get when a
# package is missing, and only then refreshes the package lists.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config make
  # Qt 6 and the chart widget
  qt6-base-dev qt6-serialport-dev qt6-svg-dev qt6-qpa-plugins libgl-dev
  libqcustomplot-dev libqcustomplot2.1-qt6
  # tests, benchmarks, sanitizers, fuzzing
  libbenchmark-dev clang libclang-rt-14-dev clang-format
  # a display for the real program on a machine without one
  xvfb xauth
  # fonts: Latin and CJK (Chinese interface)
  fonts-dejavu-core fonts-wqy-microhei
  # the Debian package and its check (scripts/package-check.sh)
  dpkg-dev file man-db desktop-file-utils shared-mime-info
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  SUDO=(sudo)
fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
