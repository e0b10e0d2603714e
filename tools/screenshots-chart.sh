#!/usr/bin/env bash
# Screenshots of the comparison chart and the catalogue dialogs with example
# data, at normal size and at QT_SCALE_FACTOR=1.5.
#
# usage: tools/screenshots-chart.sh [BUILD_DIR] [OUT_DIR]
# needs: xvfb (xvfb-run), xauth, imagemagick; the target ui_showcase built.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
exec bash "$top/tools/showcase-shots.sh" ui_showcase "$build" "${2:-$build/screenshots}" \
    chart chart-zoomed chart-empty themes ratio about server-wait server-down main-server
