#!/usr/bin/env bash
# Shows each named view of a showcase program (a test-side program that opens
# one window with example data per name and prints its window id) on a virtual
# X display and captures it with ImageMagick's import, at normal size and at
# QT_SCALE_FACTOR=1.5. Used by the screenshot scripts of the views.
#
# usage: tools/showcase-shots.sh TARGET BUILD_DIR OUT_DIR NAME...
# needs: xvfb (xvfb-run), xauth, imagemagick; the showcase TARGET built.
set -euo pipefail
target=$1
build=$(cd "$2" && pwd)
out=$3
shift 3
showcase=$build/bin/$target
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [ ! -x "$showcase" ]; then
    echo "screenshots: $showcase is missing; build the target $target" >&2
    exit 2
fi

# One view at one scale, inside one virtual display.
shoot() {
    local what=$1 scale=$2 file=$3
    xvfb-run -a -s "-screen 0 1920x1400x24" bash -c '
        set -euo pipefail
        ids=$(mktemp)
        QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$3" "$1" "$2" >"$ids" &
        pid=$!
        for _ in $(seq 100); do
            [ -s "$ids" ] && break
            sleep 0.1
        done
        sleep 0.5
        status=0
        if [ -s "$ids" ]; then
            import -window "$(head -1 "$ids")" "$4" || status=$?
        else
            echo "screenshots: $2 showed no window" >&2
            status=1
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        rm -f "$ids"
        exit $status
    ' _ "$showcase" "$what" "$scale" "$file"
}

for what in "$@"; do
    shoot "$what" 1 "$out/$what.png"
    shoot "$what" 1.5 "$out/$what-x1.5.png"
    echo "$out/$what.png $out/$what-x1.5.png"
done
