#!/usr/bin/env bash
# Screenshots of «Журнал изменений» opened from the main window after edits of
# the example catalogue were undone and one redone (ui_showcase history-undo),
# on a virtual screen of the designed size (890 x 627) and at
# QT_SCALE_FACTOR=1.5 on 1280 x 900, as an operator's screens are.
#
# usage: tools/screenshots-history.sh [BUILD_DIR] [OUT_DIR]
#   OUT_DIR defaults to BUILD_DIR/screenshots-history; files are history-undo-<scale>.png.
# needs: xvfb (xvfb-run), xauth, imagemagick; the target ui_showcase built.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=${2:-$build/screenshots-history}
showcase=$build/bin/ui_showcase
if [ ! -x "$showcase" ]; then
    echo "screenshots: $showcase is missing; build the target ui_showcase" >&2
    exit 2
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

for shot in "1 890x627" "1.5 1280x900"; do
    read -r scale size <<<"$shot"
    folder=$(mktemp -d)
    xvfb-run -a -s "-screen 0 ${size}x24 -dpi 96" bash -c '
        set -u
        ids=$4/ids
        QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$1" XDG_CONFIG_HOME="$4" \
            "$2" history-undo "$4/example.db" >"$ids" 2>/dev/null &
        program=$!
        for _ in $(seq 150); do
            [ -s "$ids" ] && break
            sleep 0.1
        done
        sleep 0.7
        import -window root "$3"
        kill "$program"
        wait "$program" 2>/dev/null || true
    ' _ "$scale" "$showcase" "$out/history-undo-$scale.png" "$folder"
    rm -rf "$folder"
    echo "$out/history-undo-$scale.png"
done
