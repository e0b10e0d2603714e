#!/usr/bin/env bash
# Pictures of the identification pages of the desktop program after it opened
# an example chromatogram (given on the command line, concentration source 1),
# taken under a virtual X server at the designed size (890 x 627): the chart,
# both inner pages of "В хроматограмме", the result and the conclusion.
#
# usage: tools/screenshots-identification.sh [BUILD_DIR] [OUT_DIR] [EXAMPLE] [TYPE]
#   EXAMPLE defaults to lpg-pt-spbt (bin/examples/EXAMPLE.chr), TYPE to the type
#   it is meant for; files are ident-<page>.png in OUT_DIR (BUILD_DIR/screenshots).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=${2:-$build/screenshots}
example=${3:-lpg-pt-spbt}
type_name=${4:-"Газы углеводородные сжиженные топливные"}
bin=$build/bin
chrom=$bin/examples/$example.chr

for tool in xvfb-run import; do
    if ! command -v "$tool" >/dev/null; then
        echo "screenshots: $tool is missing (packages xvfb, imagemagick)" >&2
        exit 2
    fi
done
if [ ! -x "$bin/VelmarIdent2" ] || [ ! -f "$bin/velmarbase2.db" ] || [ ! -f "$chrom" ]; then
    echo "screenshots: build the program and its examples first ($bin)" >&2
    exit 2
fi
mkdir -p "$out"

# One picture: page $1 (inner page $2 of "В хроматограмме") into $3.
shoot() {
    local page=$1 inner=$2 file=$3 config
    config=$(mktemp -d)
    mkdir -p "$config/Orvikon"
    printf '[MainForm]\nType=%s\n' "$type_name" >"$config/Orvikon/VelmarIdent.conf"
    xvfb-run -a -s "-screen 0 890x627x24 -dpi 96" bash -c '
        set -u
        QT_QPA_PLATFORM=xcb VELMAR_START_PAGE="$1" VELMAR_START_INNER_PAGE="$2" \
            XDG_CONFIG_HOME="$4" VELMAR_INSTANCE_KEY="-screenshot-$$" \
            "$5/VelmarIdent2" "$6" >/dev/null 2>&1 &
        program=$!
        sleep 4
        import -window root "$3"
        kill "$program"
        wait "$program" 2>/dev/null || true
    ' _ "$page" "$inner" "$file" "$config" "$bin" "$chrom"
    rm -rf "$config"
    echo "$file"
}

shoot 4 0 "$out/ident-chart.png"
shoot 5 0 "$out/ident-compare.png"
shoot 5 1 "$out/ident-found.png"
shoot 6 0 "$out/ident-result.png"
shoot 7 0 "$out/ident-conclusion.png"
