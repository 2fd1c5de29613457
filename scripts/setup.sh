#!/usr/bin/env bash
# Sets up a Debian 12 machine for Vesk1, builds the plug-in and installs it.
#   - installs the Debian packages the build and tests need
#   - fetches JUCE 8.0.6 from Debian's source package (private apt list,
#     the machine's own apt configuration is left untouched), unpacks it
#     and applies the project's patches
#   - configures and builds, then copies Vesk1.vst3 into ~/.vst3
# Safe to run again: every step reuses what is already there.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEPS="$ROOT/.deps"
BUILD="${VESK_BUILD_DIR:-$ROOT/build}"
JUCE_VERSION="8.0.6+ds-2"
JUCE_DIR="$DEPS/juce-8.0.6"

log() { printf '\n== %s\n' "$*"; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

PACKAGES=(
    cmake ninja-build g++ pkg-config dpkg-dev patch ccache
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxext-dev libxcursor-dev libxcomposite-dev libxtst-dev
    libcurl4-openssl-dev libgl-dev libjpeg-dev libpng-dev zlib1g-dev
    libgtest-dev libbenchmark-dev xvfb xauth fonts-jetbrains-mono
    clang libclang-rt-14-dev
    python3 openssl iproute2
)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        log "Debian packages: all present"
        return
    fi
    log "Installing Debian packages: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# The archive URI this machine's own apt sources use for Debian itself.
debian_archive_uri() {
    local uri=""
    if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
        uri="$(awk '/^URIs:/ { for (i = 2; i <= NF; ++i) if ($i !~ /security/) { print $i; exit } }' \
                /etc/apt/sources.list.d/*.sources | head -n1)"
    fi
    if [ -z "$uri" ]; then
        uri="$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
               | awk '$1 == "deb" { for (i = 2; i <= NF; ++i) if ($i ~ /^[a-z]+:\/\//) { if ($i !~ /security/) { print $i; exit } } }' \
               | head -n1)"
    fi
    [ -n "$uri" ] || { echo "setup: no Debian archive URI in this machine's apt sources" >&2; exit 1; }
    printf '%s\n' "$uri"
}

# Identifies the project's patch set, so that a tree unpacked with other patches is redone.
patch_set_id() {
    { echo "$JUCE_VERSION"; cat "$ROOT"/patches/juce/*.patch 2>/dev/null; } | sha256sum | cut -d' ' -f1
}

fetch_juce() {
    if [ -f "$JUCE_DIR/.vesk-ready" ] && [ "$(cat "$JUCE_DIR/.vesk-ready")" = "$(patch_set_id)" ]; then
        log "JUCE $JUCE_VERSION: present in $JUCE_DIR"
        return
    fi

    local apt_dir="$DEPS/apt" src_dir="$DEPS/src"
    mkdir -p "$apt_dir/lists/partial" "$src_dir"
    printf 'deb-src %s trixie main\n' "$(debian_archive_uri)" > "$apt_dir/sources.list"
    local opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list"
                -o "Dir::Etc::sourceparts=-"
                -o "Dir::State::Lists=$apt_dir/lists")

    if [ ! -f "$src_dir/juce_${JUCE_VERSION}.dsc" ]; then
        log "Fetching Debian source package juce=$JUCE_VERSION"
        as_root apt-get "${opts[@]}" update
        (cd "$src_dir" && apt-get "${opts[@]}" source --download-only "juce=$JUCE_VERSION")
    fi

    log "Unpacking JUCE into $JUCE_DIR"
    rm -rf "$JUCE_DIR"
    dpkg-source -x "$src_dir/juce_${JUCE_VERSION}.dsc" "$JUCE_DIR" >/dev/null

    local p
    for p in "$ROOT"/patches/juce/*.patch; do
        [ -e "$p" ] || continue
        log "Applying $(basename "$p")"
        if ! patch -d "$JUCE_DIR" -p1 --forward --batch --fuzz=0 < "$p"; then
            echo "setup: patch $(basename "$p") no longer applies to JUCE $JUCE_VERSION" >&2
            rm -rf "$JUCE_DIR"
            exit 1
        fi
    done
    patch_set_id > "$JUCE_DIR/.vesk-ready"
}

configure_and_build() {
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    if [ ! -f "$BUILD/build.ninja" ]; then
        log "Configuring in $BUILD (JUCE's own tools are built from source; this takes a few minutes)"
        cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
    fi
    log "Building the plug-in"
    cmake --build "$BUILD" --target Vesk1_VST3
}

install_plugin() {
    local bundle="$BUILD/Vesk1_artefacts/Release/VST3/Vesk1.vst3"
    [ -d "$bundle" ] || { echo "setup: $bundle was not built" >&2; exit 1; }
    mkdir -p "$HOME/.vst3"
    rm -rf "$HOME/.vst3/Vesk1.vst3"
    cp -R "$bundle" "$HOME/.vst3/"
    log "Installed $HOME/.vst3/Vesk1.vst3"
}

install_packages
fetch_juce
if [ "${1:-}" = "--deps-only" ]; then exit 0; fi
configure_and_build
install_plugin
