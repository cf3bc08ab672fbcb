#!/usr/bin/env bash
# Builds Quillet twice, normally and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test in both builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
quillet_install_deps

jobs=$(nproc)
for variant in release sanitize; do
    dir="$root/build-test-$variant"
    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    # The fuzzers carry their own sanitizers: built and run once, in the first.
    [ "$variant" = sanitize ] && flags+=(-DQUILLET_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQUILLET_FUZZ=OFF)
    echo "== $variant build"
    cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
    cmake --build "$dir" -j "$jobs"
    echo "== $variant tests"
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
done
