#!/usr/bin/env bash
# Makes the Debian package from a build folder, checks it with lintian,
# desktop-file-validate and appstreamcli, installs it on this machine and uses
# it as a lab would:
# - the installed tool and desktop program answer --version;
# - an unprivileged user identifies the example chromatograms with the
#   installed tool: a personal catalogue appears in that user's data folder and
#   the tool says it is personal; the desktop program comes up offscreen and
#   says so too;
# - with Catalogue/AllowPersonal=false in /etc/xdg and no lab catalogue, a user
#   without one is refused with the places looked;
# - a lab catalogue made by `velmarident init-db` in /var/lib/velmarident is
#   used by two users of the group velmarident (one writes, the other reads);
# - the scheduled backup's timer, installed disabled, is enabled and its
#   service makes a dated copy with the lab catalogue's content fingerprint,
#   keeping the newest copies;
# - installing the package again and purging it leave the lab catalogue as it
#   was, and nothing else the package installed remains.
#
# Needs root: it installs the package and makes two users. It refuses to run
# where velmarident is installed or a lab catalogue exists, and takes away
# everything it made when it ends.
#
# usage: tools/check-install.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
start=$(date +%s)

lab=/var/lib/velmarident
labdb=$lab/velmarbase2.db
conf_dir=/etc/xdg/Orvikon
conf=$conf_dir/VelmarIdent.conf
users=(velmar-ci-anna velmar-ci-boris)
backups=/var/backups/velmarident
backup_conf=/etc/default/velmarident-backup
examples=/usr/share/velmarident/examples
lpg="Газы углеводородные сжиженные топливные"
export DEBIAN_FRONTEND=noninteractive

fail() {
    echo "check-install: $*" >&2
    exit 1
}
step() { echo "-- $*"; }

if [ "$(id -u)" -ne 0 ]; then
    fail "run as root: the check installs the package and makes users"
fi
if dpkg-query -W -f '${Status}' velmarident 2>/dev/null | grep -q 'installed\|config-files' ||
    [ -e "$lab" ] || [ -e "$conf" ] || [ -e "$backups" ] || [ -e "$backup_conf" ] ||
    getent passwd "${users[0]}" >/dev/null; then
    fail "velmarident is installed here, or $lab, $conf, $backups, $backup_conf or the check's users exist: run the check on a machine without them"
fi

work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
    systemctl disable velmarident-backup.timer >/dev/null 2>&1 || true
    rm -rf "$backups" "$backup_conf"
    apt-get purge -y -qq velmarident >/dev/null 2>&1 || true
    rm -f "$conf"
    rmdir "$conf_dir" 2>/dev/null || true
    for user in "${users[@]}"; do
        userdel -r "$user" >/dev/null 2>&1 || true
    done
    rm -rf "$lab"
    groupdel velmarident 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Runs a command as one of the check's users, with a clean environment.
as() {
    local user=$1
    shift
    runuser -u "$user" -- env -i HOME="/home/$user" USER="$user" PATH=/usr/bin:/bin \
        LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen VELMAR_DIALOGS=stderr "$@"
}

# Runs a command, keeping its exit code, stdout and stderr in $rc, $out, $err.
run() {
    rc=0
    "$@" >"$work/out" 2>"$work/err" || rc=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

expect() {
    local what=$1 text=$2 in=$3
    case $in in
    *"$text"*) ;;
    *) fail "$what: \"$text\" not found in: $in" ;;
    esac
}

step "Package"
(cd "$build" && cpack -G DEB >"$work/cpack.log") || {
    cat "$work/cpack.log" >&2
    fail "cpack failed"
}
deb=$(ls "$build"/package/velmarident_*.deb)
echo "$deb ($(du -k "$deb" | cut -f1) kB)"
dpkg-deb -f "$deb" Depends Recommends

step "lintian"
lintian --allow-root --tag-display-limit 0 --display-info "$deb" | tee "$work/lintian" || true
if grep -q '^E:' "$work/lintian"; then
    fail "lintian reports errors"
fi
dpkg-deb -x "$deb" "$work/tree"
step "desktop-file-validate"
desktop-file-validate "$work"/tree/usr/share/applications/*.desktop
step "appstreamcli validate"
appstreamcli validate --no-net --pedantic "$work"/tree/usr/share/metainfo/*.metainfo.xml

step "Install"
apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    fail "the package does not install"
}
velmarident --version
VelmarIdent2 --version
[ "$(stat -c '%G %a' "$lab")" = "velmarident 2775" ] ||
    fail "$lab is $(stat -c '%G %a' "$lab"), not group velmarident 2775"
for file in /usr/share/doc/velmarident/index.html /usr/share/man/man1/velmarident.1.gz \
    /usr/share/man/man1/VelmarIdent2.1.gz /usr/share/velmarident/examples/velmarbase2.db \
    /usr/share/icons/hicolor/48x48/apps/velmarident2.png; do
    [ -f "$file" ] || fail "$file is not installed"
done
dpkg -L velmarident >"$work/installed"

for user in "${users[@]}"; do
    useradd --create-home --shell /bin/sh "$user"
done
anna=${users[0]}
boris=${users[1]}
personal=/home/$anna/.local/share/Orvikon/VelmarIdent/velmarbase2.db

step "$anna identifies the example chromatograms: a personal catalogue"
while IFS=$'\t' read -r type file; do
    run as "$anna" velmarident identify --type "$type" "$examples/$file"
    [ "$rc" -eq 0 ] || fail "identify $file ended with $rc: $err"
    expect "identify $file" "личный каталог $personal" "$err"
    echo "$file: $(echo "$out" | grep -c .) lines, $(echo "$err" | tail -1)"
done <<LIST
$lpg	lpg-pt-spbt.chr
$lpg	lpg-bt.chr
Газ горючий природный	natural-gas.chr
Бензины автомобильные	gasoline-none.chr
Дизельное топливо	diesel.chr
LIST
[ "$(stat -c %U "$personal")" = "$anna" ] || fail "$personal is not $anna's"

step "$anna starts the desktop program"
run as "$anna" env VELMAR_EXIT_AFTER_START=1 VelmarIdent2
[ "$rc" -eq 0 ] || fail "VelmarIdent2 ended with $rc: $err"
expect "VelmarIdent2" "Идентификация смесей" "$out"
expect "VelmarIdent2" "личный каталог $personal" "$out"
echo "$out"

step "Personal catalogues forbidden, no lab catalogue: $boris is refused"
mkdir -p "$conf_dir"
printf '[Catalogue]\nAllowPersonal=false\n' >"$conf"
run as "$boris" velmarident identify --type "$lpg" "$examples/lpg-bt.chr"
[ "$rc" -eq 2 ] || fail "identify without a catalogue ended with $rc"
for place in /usr/bin/velmarbase2.db "$labdb" "$conf" Catalogue/AllowPersonal; do
    expect "the refusal" "$place" "$err"
done
echo "$err"
run as "$boris" env VELMAR_EXIT_AFTER_START=1 VelmarIdent2
expect "VelmarIdent2 refused" "Не найден файл базы данных" "$err"
[ -z "$out" ] || fail "VelmarIdent2 came up without a catalogue: $out"
[ ! -e "/home/$boris/.local/share/Orvikon" ] || fail "$boris got a personal catalogue"

step "The lab's catalogue, made by init-db, used by both users of the group"
velmarident init-db "$labdb" --example
usermod -a -G velmarident "$anna"
usermod -a -G velmarident "$boris"
ls -l "$labdb"
run as "$anna" velmarident identify --type "$lpg" "$examples/lpg-pt-spbt.chr"
[ "$rc" -eq 0 ] || fail "$anna: identify on the lab catalogue ended with $rc: $err"
case $err in *"личный"*) fail "$anna still uses a personal catalogue: $err" ;; esac
run as "$anna" velmarident export-type --type "Дизельное топливо" "/home/$anna/diesel.xml"
[ "$rc" -eq 0 ] || fail "$anna: export-type ended with $rc: $err"
run as "$anna" velmarident import-type "/home/$anna/diesel.xml" --name "Дизельное топливо лаборатории"
[ "$rc" -eq 0 ] || fail "$anna: import-type into the lab catalogue ended with $rc: $err"
run as "$boris" velmarident export-type --type "Дизельное топливо лаборатории" "/home/$boris/lab.xml"
[ "$rc" -eq 0 ] || fail "$boris does not see $anna's type: $err"
run as "$boris" velmarident report catalogue --type "$lpg" -o "/home/$boris/catalogue.pdf"
[ "$rc" -eq 0 ] || fail "$boris: report catalogue ended with $rc: $err"
[ "$(head -c 5 "/home/$boris/catalogue.pdf")" = "%PDF-" ] || fail "$boris: the catalogue report is not a PDF"
run as "$boris" env VELMAR_EXIT_AFTER_START=1 VelmarIdent2
[ "$rc" -eq 0 ] || fail "$boris: VelmarIdent2 on the lab catalogue ended with $rc: $err"
expect "VelmarIdent2 on the lab catalogue" "Идентификация смесей" "$out"
case $out in *"личный"*) fail "$boris: the lab catalogue is called personal" ;; esac
echo "$anna wrote a type, $boris read it, printed the catalogue report and started the desktop program"

step "The scheduled backup: installed disabled, enabled, a dated copy, the newest kept"
timer=velmarident-backup.timer
[ "$(systemctl is-enabled "$timer" 2>/dev/null || true)" = disabled ] ||
    fail "$timer is not disabled after the install"
systemctl enable "$timer"
[ "$(systemctl is-enabled "$timer")" = enabled ] || fail "$timer could not be enabled"
# Two older copies; with two to keep, the older goes when the new one comes.
mkdir -p "$backups"
cp "$labdb" "$backups/velmarbase2-2000-01-01T000000.db"
cp "$labdb" "$backups/velmarbase2-2000-01-02T000000.db"
echo VELMAR_BACKUP_KEEP=2 >"$backup_conf"
if [ -d /run/systemd/system ]; then
    systemctl start velmarident-backup.service
else
    # No systemd runs here (a container): the service's command, as it would run it.
    $(sed -n 's/^ExecStart=//p' /usr/lib/systemd/system/velmarident-backup.service)
fi
ls -l "$backups"
[ "$(ls -1 "$backups" | wc -l)" -eq 2 ] || fail "not two copies kept in $backups"
[ ! -e "$backups/velmarbase2-2000-01-01T000000.db" ] || fail "the oldest copy was kept"
newest=$(ls -1 "$backups" | sort | tail -1)
case $newest in
velmarbase2-20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-9][0-9][0-9][0-9][0-9][0-9].db) ;;
*) fail "no dated copy in $backups: $newest" ;;
esac
[ "$(velmarident --db "$backups/$newest" fingerprint)" = "$(velmarident --db "$labdb" fingerprint)" ] ||
    fail "the dated copy $newest does not hold the lab catalogue's content"
echo "$backups/$newest holds the lab catalogue ($(velmarident --db "$labdb" fingerprint))"
systemctl disable "$timer"
rm -rf "$backups" "$backup_conf"

step "Install again and purge: the lab catalogue stays as it was"
sum=$(sha256sum "$labdb")
apt-get install -y -qq --reinstall "$deb" >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    fail "the package does not install again"
}
[ "$(sha256sum "$labdb")" = "$sum" ] || fail "installing again changed $labdb"
apt-get remove -y -qq velmarident >/dev/null 2>&1
[ "$(sha256sum "$labdb")" = "$sum" ] || fail "removal changed $labdb"
run dpkg --purge velmarident
[ "$rc" -eq 0 ] || fail "purge ended with $rc: $err"
expect "purge" "remains in $labdb" "$out$err"
echo "$err"
[ "$(sha256sum "$labdb")" = "$sum" ] || fail "purge changed $labdb"
echo "$sum"

left=0
while read -r path; do
    case $path in
    /usr/share/velmarident* | /usr/share/doc/velmarident*) ;;
    *) [ -d "$path" ] && continue ;;
    esac
    if [ -e "$path" ]; then
        echo "left after purge: $path" >&2
        left=$((left + 1))
    fi
done <"$work/installed"
[ "$left" -eq 0 ] || fail "$left installed paths remain after purge"
echo "nothing of the package remains but the lab's catalogue in $lab"

echo "check-install: all checks passed in $(($(date +%s) - start)) s"
