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

. "$top/tools/shoot-window.sh"
require_screenshot_tools "$bin"
mkdir -p "$out"

for scale in 1 1.5; do
    for page in 0 1 2 3; do
        shoot_window "$bin" "$type_name" "$page" 0 "$scale" "$out/page$page-$scale.png"
    done
done
