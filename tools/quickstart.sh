#!/usr/bin/env bash
# Installs what the project needs on Debian 12, builds it, and then either runs
# the program on the bundled example catalogue ("run") or runs every test ("test").
set -euo pipefail

mode=${1:-}
case "$mode" in
run | test | build) ;;
*)
    echo "usage: $0 run|test|build" >&2
    exit 1
    ;;
esac

top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMAR_BUILD_DIR:-$top/build}

# The package list lives in one file that the package check reads too.
mapfile -t packages < <(sed 's/#.*//' "$top/tools/debian-packages.txt" | xargs -n1)

install_packages() {
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
    # The tests write every format under a Russian locale too, where the C
    # library's decimal separator is a comma.
    if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
        "${sudo[@]}" localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
    fi
}

# VELMAR_WERROR=1 (as CI sets it) makes every compiler warning an error.
build_all() {
    local werror=OFF
    if [ "${VELMAR_WERROR:-0}" = 1 ]; then
        werror=ON
    fi
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVELMAR_WERROR="$werror" >/dev/null
    # On a machine whose ccache holds nothing yet (a fresh one), every compile
    # would miss and still pay for the look-up, which with the precompiled
    # headers means preprocessing the Qt headers in full: about a sixth more
    # compile time. That first build goes without it; later ones use it.
    local no_cache=()
    if command -v ccache >/dev/null 2>&1; then
        local cache_dir
        cache_dir=$(ccache -k cache_dir 2>/dev/null || true)
        if [ -n "$cache_dir" ] && [ -z "$(find "$cache_dir" -mindepth 3 -type f -print -quit 2>/dev/null)" ]; then
            no_cache=(env CCACHE_DISABLE=1)
        fi
    fi
    "${no_cache[@]}" cmake --build "$build" -j2
}

install_packages
build_all

case "$mode" in
test)
    # Tests run on Qt's offscreen platform: no display is needed.
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j2
    ;;
run)
    bin="$build/bin"
    echo
    echo "== Identifying the example chromatograms against the example catalogue"
    bash "$top/tools/identify-examples.sh" "$bin"
    echo
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        echo "== Starting the desktop program on $bin/velmarbase2.db"
        exec "$bin/VelmarIdent2"
    else
        echo "No display here: start the desktop program with $bin/VelmarIdent2 on a desktop,"
        echo "or see it come up offscreen:"
        QT_QPA_PLATFORM=offscreen VELMAR_EXIT_AFTER_START=1 "$bin/VelmarIdent2"
    fi
    ;;
esac
