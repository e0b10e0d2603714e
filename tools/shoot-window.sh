# Shared by the window's screenshot scripts (sourced, not run): the desktop
# program under a virtual X server on a screen of the window's size at a scale,
# so the window (centred, no window manager) fills it.

# shoot_window BIN TYPE PAGE INNER SCALE FILE [CHROMATOGRAM]
#   starts BIN/VelmarIdent2 with TYPE current, on page PAGE (inner page INNER of
#   "В хроматограмме"), at QT_SCALE_FACTOR=SCALE, opening CHROMATOGRAM if given,
#   and writes the screen to FILE.
shoot_window() {
    local bin=$1 type_name=$2 page=$3 inner=$4 scale=$5 file=$6 chrom=${7:-}
    local width height config
    width=$(awk -v s="$scale" 'BEGIN { printf "%d", 890 * s + 0.5 }')
    height=$(awk -v s="$scale" 'BEGIN { printf "%d", 627 * s + 0.5 }')
    config=$(mktemp -d)
    mkdir -p "$config/Orvikon"
    printf '[MainForm]\nType=%s\n' "$type_name" >"$config/Orvikon/VelmarIdent.conf"
    xvfb-run -a -s "-screen 0 ${width}x${height}x24 -dpi 96" bash -c '
        set -u
        QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$2" VELMAR_START_PAGE="$1" \
            VELMAR_START_INNER_PAGE="$6" XDG_CONFIG_HOME="$4" \
            VELMAR_INSTANCE_KEY="-screenshot-$$" \
            "$5/VelmarIdent2" ${7:+"$7"} >/dev/null 2>&1 &
        program=$!
        sleep 4
        import -window root "$3"
        kill "$program"
        wait "$program" 2>/dev/null || true
    ' _ "$page" "$scale" "$file" "$config" "$bin" "$inner" "$chrom"
    rm -rf "$config"
    echo "$file"
}

# Says which tool or build output is missing and ends the script.
require_screenshot_tools() {
    local bin=$1 tool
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
}
