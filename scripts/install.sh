#!/usr/bin/env bash
# Builds Quillet's programs in build/ and installs them, stripped, with their
# manual pages, the README and the examples, under PREFIX (/usr/local when
# none is given). Installing under /usr/local needs root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-/usr/local}
. "$root/scripts/deps.sh"
quillet_install_deps "$QUILLET_BUILD_PACKAGES"

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF >/dev/null
cmake --build "$root/build"
cmake --install "$root/build" --prefix "$prefix"
echo "Installed under $prefix: bin/quillet, bin/quillet-termcheck and their manual pages."
