#!/usr/bin/env bash
# Sets up a fresh Debian machine with what building needs (the compiler,
# CMake, Ninja and ncurses), builds Quillet's programs and runs the bulletin
# generator on the example in examples/, then shows the plain bulletin.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
quillet_install_deps "$QUILLET_BUILD_PACKAGES"

# The programs only: the tests, benchmarks and fuzz targets need more.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_TESTS=OFF >/dev/null
cmake --build "$root/build" --target quillet

run="$root/build/example"
rm -rf "$run" && mkdir -p "$run"
cp "$root/examples/QUILLET.CFG" "$root/examples/taglines.txt" "$run/"
(cd "$run" && "$root/build/generator/quillet")
echo "Bulletins written to $run: bulletin.ans and bulletin.txt. The plain one:"
# The bulletins are code page 437; show them in the terminal's own encoding.
iconv -f CP437 -t UTF-8 "$run/bulletin.txt" | tr -d '\r'
