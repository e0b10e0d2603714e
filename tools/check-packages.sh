#!/usr/bin/env bash
# Checks that every file a build read from the system belongs to a Debian package
# that tools/debian-packages.txt installs, or to one those depend on (directly or
# further down). A file that only this machine happens to have would make the
# quick start fail on a fresh one.
#
# What the build read: the headers in the compiler's dependency records
# (ninja -t deps), the CMake files that configure loaded (the inputs of the
# build.ninja regeneration rule), the libraries given to the linker and the
# shared libraries the built programs load.
#
# usage: tools/check-packages.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
start=$(date +%s%N)

if [ ! -f "$build/build.ninja" ]; then
    echo "packages: $build holds no Ninja build" >&2
    exit 2
fi

mapfile -t wanted < <(sed 's/#.*//' "$top/tools/debian-packages.txt" | xargs -n1)

# Everything the wanted packages bring in. Alternatives ("|Depends") count, as
# either may be what apt chose; recommendations do not, since the quick start
# installs without them.
allowed=$(mktemp)
files=$(mktemp)
owners=$(mktemp)
trap 'rm -f "$allowed" "$files" "$owners"' EXIT
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances "${wanted[@]}" 2>/dev/null |
    sed -n -e 's/^\([^ <][^ ]*\)$/\1/p' -e 's/^ *|\{0,1\}\(Pre\)\{0,1\}Depends: \([^<][^ ]*\)$/\2/p' |
    sed 's/:any$//' | sort -u >"$allowed"

{
    # Headers and other inputs of each compiled file.
    ninja -C "$build" -t deps 2>/dev/null | sed -n 's/^    \(\/.*\)$/\1/p'
    # CMake files loaded by configure: the implicit inputs of the rule that
    # regenerates build.ninja.
    awk '/^build build.ninja/ { on = 1 } on { print } on && !/\$$/ { exit }' "$build/build.ninja" |
        tr ' ' '\n' | grep '^/'
    # Libraries on the link lines.
    sed -n 's/^ *LINK_LIBRARIES = //p' "$build/build.ninja" | tr ' ' '\n' | grep '^/'
    # Shared libraries the built programs load.
    find "$build/bin" -maxdepth 1 -type f -executable -print0 |
        xargs -0 -r ldd 2>/dev/null | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p'
} | grep -v -e "^$top/" -e "^$build/" | sed 's/\$$//' | sort -u >"$files"

# Owner of each file. dpkg knows a file by the path its package installed it
# under, which on a merged-/usr system may be the /lib form or the target of a
# symbolic link: files not found by their path are asked for again in those
# forms, all in one more call.
declare -A owner=()
readOwners() {
    local line
    while IFS= read -r line; do
        case $line in
        diversion* | *": /"*) ;;
        *) continue ;;
        esac
        owner[${line#*: }]=${line%%: /*}
    done < <(xargs -r dpkg -S 2>/dev/null || true)
}
readOwners <"$files"

declare -A aliasOf=()
while IFS= read -r f; do
    [ -n "${owner[$f]:-}" ] && continue
    real=$(readlink -f "$f")
    for alt in "/usr$f" "${f#/usr}" "$real" "/usr$real" "${real#/usr}"; do
        [ "$alt" != "$f" ] && [ -z "${aliasOf[$alt]:-}" ] && aliasOf[$alt]=$f
    done
done <"$files"
if [ ${#aliasOf[@]} -gt 0 ]; then
    readOwners < <(printf '%s\n' "${!aliasOf[@]}")
    for alt in "${!aliasOf[@]}"; do
        f=${aliasOf[$alt]}
        if [ -n "${owner[$alt]:-}" ] && [ -z "${owner[$f]:-}" ]; then
            owner[$f]=${owner[$alt]}
        fi
    done
fi

declare -A isAllowed=()
while IFS= read -r p; do
    isAllowed[$p]=1
done <"$allowed"

bad=0
checked=0
while IFS= read -r f; do
    checked=$((checked + 1))
    pkgs=${owner[$f]:-}
    if [ -z "$pkgs" ]; then
        echo "packages: $f belongs to no Debian package" >&2
        bad=$((bad + 1))
        continue
    fi
    ok=0
    for p in ${pkgs//,/ }; do
        if [ -n "${isAllowed[${p%%:*}]:-}" ]; then
            ok=1
            break
        fi
    done
    if [ $ok -eq 0 ]; then
        echo "packages: $f comes from $pkgs, which tools/debian-packages.txt does not bring in" >&2
        bad=$((bad + 1))
    fi
done <"$files"

ms=$((($(date +%s%N) - start) / 1000000))
if [ $bad -gt 0 ]; then
    echo "packages: $bad of $checked system files come from packages the quick start does not install" >&2
    exit 1
fi
echo "packages: $checked system files, all from the quick start's packages ($(wc -l <"$allowed") allowed) in $((ms / 1000)).$(printf %03d $((ms % 1000))) s"
