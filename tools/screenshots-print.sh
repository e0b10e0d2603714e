#!/usr/bin/env bash
# Screenshots of the print settings dialog on its pages and of the previewer
# with example data, at normal size and at QT_SCALE_FACTOR=1.5.
#
# usage: tools/screenshots-print.sh [BUILD_DIR] [OUT_DIR]
# needs: xvfb (xvfb-run), xauth, imagemagick; the target print_showcase built.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
exec bash "$top/tools/showcase-shots.sh" print_showcase "$build" "${2:-$build/screenshots-print}" \
    mix mix-range results compare preview
