#!/usr/bin/env bash
# Pictures of the desktop program's four catalogue pages on the example
# catalogue, taken under a virtual X server: at the designed size (890 x 627)
# and at QT_SCALE_FACTOR=1.5. The window is opened on the type "Дизельное
# топливо", which has components and a ratio to show.
#
# usage: tools/screenshots.sh [BUILD_DIR] [OUT_DIR]
#   OUT_DIR defaults to BUILD_DIR/screenshots; files are page<N>-<scale>.png.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=${2:-$build/screenshots}
bin=$build/bin
type_name="Дизельное топливо"

for tool in xvfb-run import; do
    if ! command -v "$tool" >/dev/null; then
        echo "screenshots: $tool is missing (packages xvfb, imagemagick)" >&2
        exit 2
    fi
done
if [ ! -x "$bin/VelmarIdent2" ] || [ ! -f "$bin/velmarbase2.db" ]; then
    echo "screenshots: build the program and its example catalogue first ($bin)" >&2
    exit 2
fi
mkdir -p "$out"

# One picture: the program on page $1 at scale $2 on a screen of the window's
# size, so the window (centred, no window manager) fills it.
shoot() {
    local page=$1 scale=$2 file=$3
    local width height config
    width=$(awk -v s="$scale" 'BEGIN { printf "%d", 890 * s + 0.5 }')
    height=$(awk -v s="$scale" 'BEGIN { printf "%d", 627 * s + 0.5 }')
    config=$(mktemp -d)
    mkdir -p "$config/Orvikon"
    printf '[MainForm]\nType=%s\n' "$type_name" >"$config/Orvikon/VelmarIdent.conf"
    xvfb-run -a -s "-screen 0 ${width}x${height}x24 -dpi 96" bash -c '
        set -u
        QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$2" VELMAR_START_PAGE="$1" \
            XDG_CONFIG_HOME="$4" VELMAR_INSTANCE_KEY="-screenshot-$$" \
            "$5/VelmarIdent2" >/dev/null 2>&1 &
        program=$!
        sleep 4
        import -window root "$3"
        kill "$program"
        wait "$program" 2>/dev/null || true
    ' _ "$page" "$scale" "$file" "$config" "$bin"
    rm -rf "$config"
    echo "$file"
}

for scale in 1 1.5; do
    for page in 0 1 2 3; do
        shoot "$page" "$scale" "$out/page$page-$scale.png"
    done
done
