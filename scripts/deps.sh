#!/usr/bin/env bash
# Installs the Debian packages Picjester needs, only those that are missing.
# Usage: scripts/deps.sh [build|test|run|package|fuzz|bench]
set -euo pipefail
what=${1:-build}

pkgs=(build-essential cmake ninja-build pkg-config
      qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-svg-dev qt6-multimedia-dev
      gstreamer1.0-plugins-good
      libgl1-mesa-dev libgif-dev libpng-dev libjpeg62-turbo-dev libwebp-dev
      libdlib-dev libheif-dev libjxl-dev liblcms2-dev
      fonts-liberation2 fonts-dejavu fonts-lato xdg-utils)
case "$what" in
  test) pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick poppler-utils x11-xkb-utils
              desktop-file-utils appstream shared-mime-info libxfixes-dev
              python3-skimage parallel
              libheif-examples libavif-bin libjxl-tools icc-profiles-free) ;;
  # scripts/bench-render.sh: its peers, ImageMagick and libvips (a small C program built against it).
  bench) pkgs+=(libbenchmark-dev imagemagick libvips-dev) ;;
  # Starting the program builds only the program and its tools.
  run)  ;;
  # scripts/package.sh: dpkg-shlibdeps and Debian's build flags, and lintian to check the package.
  package) pkgs+=(dpkg-dev lintian) ;;
  # Only scripts/fuzz.sh needs these: libFuzzer and the sanitizers' runtimes.
  fuzz) pkgs+=(libgtest-dev libgmock-dev clang libclang-rt-14-dev) ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
