# Sourced by the other scripts: makes sure the build and test tools are here.
# As root it installs what is missing with apt-get; otherwise it prints the
# command to run and stops.
# Building the programs (and the example) needs these; the package also
# dpkg-dev (for the libraries it depends on); the tests all of them. clang and its runtime
# build the fuzz targets (libFuzzer); util-linux brings setpriv and prlimit,
# and strace injects signals, for the tests of files; ncurses-term holds the
# descriptions of st, kitty and rxvt-unicode; screen runs the editor under
# GNU screen.
QUILLET_BUILD_PACKAGES="cmake ninja-build g++ pkg-config libncurses-dev"
QUILLET_PACKAGE_PACKAGES="$QUILLET_BUILD_PACKAGES dpkg-dev"
QUILLET_PACKAGES="$QUILLET_PACKAGE_PACKAGES libgtest-dev ncurses-term tmux screen faketime clang libclang-rt-14-dev util-linux strace lintian git mandoc groff-base"

quillet_missing_packages() {
    local missing=""
    for p in $1; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    echo "$missing"
}

# Takes the list of packages to have; all of them when none is given.
quillet_install_deps() {
    local missing
    missing=$(quillet_missing_packages "${1:-$QUILLET_PACKAGES}")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing with apt-get, which can take some minutes:$missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >/dev/null
        echo "Installed:$missing"
    else
        echo "Missing packages:$missing"
        if command -v sudo >/dev/null; then
            echo "Install them with:  sudo apt-get install$missing"
        else
            echo "Install them as root with:  su -c 'apt-get install$missing'"
        fi
        echo "(Run as root, this script installs them itself.)"
        exit 1
    fi
}
