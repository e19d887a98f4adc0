# Sourced by ./run and ./test: installs the Debian packages a command needs when missing.
# ensure_packages PKG...: apt-get when root; otherwise print the one line to run and stop.
ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}" >&2
        export DEBIAN_FRONTEND=noninteractive
        if ! apt-get install -y --no-install-recommends "${missing[@]}" >&2; then
            apt-get update >&2 && apt-get install -y --no-install-recommends "${missing[@]}" >&2 || exit 1
        fi
    else
        echo "Missing packages. Run this, then try again:" >&2
        echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
}

# The packages every build needs: compiler, CMake with Ninja, Qt 6, its Japanese
# translations, and the Japanese font the windows substitute for their designed faces.
# libicu-dev: the folding tests compare against its transliterators (tests only).
# lld: the linker every build uses when present.
# libpcre2-dev: Vornilex's regular expressions.
# libzip-dev, libpoppler-private-dev, zlib1g-dev: the document readers (zip containers, PDF through
# Poppler's own text pages, gzip).
# qt6-base-private-dev: Quellatto counts a chosen string where Text1's document keeps its
# text, without a copy of it.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-translations-l10n fonts-ipafont-gothic fontconfig libicu-dev lld libpcre2-dev
                libzip-dev libpoppler-private-dev zlib1g-dev qt6-base-private-dev)
# What bench/run sets our rows against (./test runs every row once): ripgrep, cmp and diff,
# and pdftotext for the PDF rows and the real-documents check.
BENCH_PACKAGES=(ripgrep diffutils poppler-utils)
# What the tests need besides a build: an X server of their own, where a paste with no
# clipboard owner and the middle button's selection paste are real.
TEST_PACKAGES=(xvfb xauth)

# configure BUILD_DIR [cmake args...]: configures the folder once.
configure() {
    local dir=$1; shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >&2 || exit 1
    fi
}

# configure_and_build BUILD_DIR [cmake args...]: configures once, then builds everything
# incrementally.
configure_and_build() {
    configure "$@"
    cmake --build "$1" >&2 || exit 1
}
