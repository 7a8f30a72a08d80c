#!/usr/bin/env bash
# Makes the Debian package picjester_VERSION_ARCH.deb: the program and its
# tools built with Debian's compiler and linker flags (optimisation and
# hardening) into build-deb/, without the tests, and packed there by CPack.
# Installs what it needs first.
#   scripts/package.sh            make build-deb/picjester_*.deb
#   scripts/package.sh --check    make it, then check it (lintian, contents)
#   scripts/package.sh --quick    pack the development build in build/ instead
#                                 (scripts/build.sh's flags, no hardening): a
#                                 quick package to try out, not one to ship
set -euo pipefail
cd "$(dirname "$0")/.."
check=0 quick=0
for a in "$@"; do
  case "$a" in
    --check) check=1 ;;
    --quick) quick=1 ;;
    *) echo "usage: scripts/package.sh [--check] [--quick]" >&2; exit 2 ;;
  esac
done
scripts/deps.sh package
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}"
fi
# The package's own targets are built below: packing builds nothing else
# (not the tests of a development build).
skip_all=(-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON)
if [ "$quick" = 1 ]; then
  dir=build
  cmake -S . -B build -G Ninja "${launcher[@]}" "${skip_all[@]}" >/dev/null
else
  dir=build-deb
  # Debian's flags; CMake reads them on the first configure of build-deb/.
  # No debug information: the package is stripped.
  eval "$(dpkg-buildflags --export=sh)"
  CXXFLAGS=$(echo " $CXXFLAGS " | sed 's/ -g / /')
  export CXXFLAGS="$CXXFLAGS $CPPFLAGS -DNDEBUG"
  cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=None -DPICJESTER_BUILD_TESTS=OFF \
        -DPICJESTER_BUILD_BENCH=OFF "${launcher[@]}" "${skip_all[@]}" >/dev/null
fi
cmake --build "$dir" -j2 --target pj_program pj_manual_pages pj_package_docs
rm -f "$dir"/picjester_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/picjester_*.deb)
echo "$deb"
[ "$check" = 0 ] || tests/install/package_check.sh "$deb"
