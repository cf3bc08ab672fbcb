#!/usr/bin/env bash
# Builds Quillet's programs in build/ (no tests, benchmarks or fuzz targets)
# and installs them, stripped, with their manual pages, the README and the
# examples, under PREFIX (/usr/local when none is given). Installing under
# /usr/local needs root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-/usr/local}
. "$root/scripts/deps.sh"
quillet_install_deps "$QUILLET_BUILD_PACKAGES"

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF >/dev/null
cmake --build "$root/build"
cmake --install "$root/build" --prefix "$prefix"
echo "Installed under $prefix: bin/quillet, bin/quilcfg and bin/quillet-termcheck, their manual"
echo "pages, and the README and examples in share/doc/quillet. The files installed are"
echo "listed in build/install_manifest.txt; to remove them:"
echo "  xargs -d '\n' rm -f < '$root/build/install_manifest.txt'"
