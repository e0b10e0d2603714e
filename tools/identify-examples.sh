#!/usr/bin/env bash
# Identifies each example chromatogram against the type it was made for, with
# the command-line tool and the example catalogue of a build's bin/ folder.
set -euo pipefail
bin=${1:-$(cd "$(dirname "$0")/.." && pwd)/build/bin}
tool="$bin/velmarident"

identify() {
    local type=$1 file=$2
    echo "-- $file against \"$type\""
    "$tool" --db "$bin/velmarbase2.db" identify --type "$type" "$bin/examples/$file"
    echo
}

identify "Газы углеводородные сжиженные топливные" lpg-pt-spbt.chr
identify "Газы углеводородные сжиженные топливные" lpg-bt.chr
identify "Газ горючий природный" natural-gas.chr
identify "Бензины автомобильные" gasoline-none.chr
identify "Дизельное топливо" diesel.chr
