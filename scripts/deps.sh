# Sourced by the other scripts: makes sure the build and test tools are here.
# As root it installs what is missing with apt-get; otherwise it prints the
# command to run and stops.
# clang and its runtime build the fuzz targets (libFuzzer); util-linux brings
# setpriv and prlimit, and strace injects signals, for the tests of files.
QUILLET_PACKAGES="cmake ninja-build g++ pkg-config libgtest-dev libncurses-dev ncurses-term tmux faketime clang libclang-rt-14-dev util-linux strace"

quillet_missing_packages() {
    local missing=""
    for p in $QUILLET_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    echo "$missing"
}

quillet_install_deps() {
    local missing
    missing=$(quillet_missing_packages)
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing:$missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >/dev/null
    else
        echo "Missing packages:$missing"
        echo "Install them with:  sudo apt-get install$missing"
        exit 1
    fi
}
