#!/usr/bin/env bash
# Pictures of the identification pages of the desktop program after it opened
# an example chromatogram (given on the command line, concentration source 1),
# taken under a virtual X server at the designed size (890 x 627) and at
# QT_SCALE_FACTOR=1.5: the chart, both inner pages of "В хроматограмме", the
# result and the conclusion.
#
# usage: tools/screenshots-identification.sh [BUILD_DIR] [OUT_DIR] [EXAMPLE] [TYPE]
#   EXAMPLE defaults to lpg-pt-spbt (bin/examples/EXAMPLE.chr), TYPE to the type
#   it is meant for; files are ident-<page>-<scale>.png in OUT_DIR
#   (BUILD_DIR/screenshots).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=${2:-$build/screenshots}
example=${3:-lpg-pt-spbt}
type_name=${4:-"Газы углеводородные сжиженные топливные"}
bin=$build/bin
chrom=$bin/examples/$example.chr

. "$top/tools/shoot-window.sh"
require_screenshot_tools "$bin"
if [ ! -f "$chrom" ]; then
    echo "screenshots: build the program and its examples first ($bin)" >&2
    exit 2
fi
mkdir -p "$out"

for scale in 1 1.5; do
    shoot_window "$bin" "$type_name" 4 0 "$scale" "$out/ident-chart-$scale.png" "$chrom"
    shoot_window "$bin" "$type_name" 5 0 "$scale" "$out/ident-compare-$scale.png" "$chrom"
    shoot_window "$bin" "$type_name" 5 1 "$scale" "$out/ident-found-$scale.png" "$chrom"
    shoot_window "$bin" "$type_name" 6 0 "$scale" "$out/ident-result-$scale.png" "$chrom"
    shoot_window "$bin" "$type_name" 7 0 "$scale" "$out/ident-conclusion-$scale.png" "$chrom"
done
