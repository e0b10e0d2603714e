#!/usr/bin/env bash
# Reports printed while the catalogue changes under them, with the command-line
# tool of a build, for a while (120 s unless told otherwise) on each location:
#
#   tools/soak-reports.sh [BUILD_BIN_FOLDER] [SECONDS] [file|server|both]
#
# The catalogue holds a user type of 3,000 grades, each demanding two
# components and one ratio. Side by side:
#   - two editors replace that type with the same type again (import-type
#     --replace: its grades deleted and written anew in one transaction),
#     round after round; on the server each under a login of its own
#     (velmar_editor members made with tools/catalogue-roles.sql);
#   - a reader (on the server a velmar_reader login) prints the type's
#     catalogue report and the result report of all grades for a
#     chromatogram that every grade fits, as HTML, round after round.
# A report is complete when every one of the 3,000 grades is there with both
# its components and its ratio. A failure is an incomplete report or a run
# that does not end with exit 0; an editor that gave up waiting for the
# other's write (the busy message) is counted apart, since that is the
# expected answer to a wait longer than --busy-timeout.
# Prints the rounds and failures of each side; exits 1 when anything failed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build/bin}
seconds=${2:-120}
where=${3:-both}
tool="$bin/velmarident"
makechrom="$bin/velmar-makechrom"
grades=3000
[ -x "$tool" ] || { echo "no $tool (build velmarident first)" >&2; exit 2; }
[ -x "$makechrom" ] || { echo "no $makechrom (build velmar-makechrom first)" >&2; exit 2; }

work=$(mktemp -d /tmp/velmar-soak-reports-XXXXXX)
chmod 711 "$work"
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
as_server() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid=postgres --regid=postgres --init-groups "$@"
    else
        "$@"
    fi
}
server_started=
cleanup() {
    if [ -n "$server_started" ]; then
        as_server "$pgbin/pg_ctl" --pgdata="$work/data" --mode=immediate --wait stop >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
for name in $(env | grep -o '^PG[A-Z]*'); do unset "$name"; done
export LC_ALL=C.UTF-8

# The type: grade N demands A and B between 0 and 10 and A/B between 0 and 10.
python3 - "$work/big.xml" "$grades" <<'EOF'
import sys
path, count = sys.argv[1], int(sys.argv[2])
with open(path, "w", encoding="utf-8") as out:
    out.write("<USER><Theme><Name>Большой</Name><Comment>soak</Comment><GostTheme>true</GostTheme>")
    for n in range(1, count + 1):
        out.write(f"<Mix><Name>Сорт {n}</Name><Comment></Comment>")
        for name in ("A", "B"):
            out.write(f"<Component><MinConc>0</MinConc><MaxConc>10</MaxConc><Name>{name}</Name>"
                      f"<GostName>Компонент {name}</GostName><Enabled>false</Enabled>"
                      "<IsGroup>false</IsGroup></Component>")
        out.write("<Divide><MinConc>0</MinConc><MaxConc>10</MaxConc><Name1>A</Name1><Name2>B</Name2>"
                  "<Enabled>false</Enabled><IsGroup1>false</IsGroup1><IsGroup2>false</IsGroup2></Divide>")
        out.write("</Mix>")
    out.write("</Theme></USER>")
EOF
cat >"$work/probe.json" <<'EOF'
{
  "operator": "Соак",
  "sample_place": "Стенд",
  "sample": "Проба",
  "analysis_time": "2026-01-16T09:05:00",
  "channels": 1,
  "samples_per_channel": 500,
  "components": [ { "name": "A", "conc": 4 }, { "name": "B", "conc": 5 } ],
  "groups": []
}
EOF
"$makechrom" "$work/probe.json" "$work/probe.chr" >/dev/null

# Grades in a report, and of those the ones with both components and the
# ratio: the rows follow their grade's heading up to the next one.
complete_grades() {
    python3 - "$1" <<'EOF'
import html, re, sys
text = open(sys.argv[1], encoding="utf-8").read()
cells = [html.unescape(c).strip() for c in re.findall(r">([^<>]+)<", text)]
grades, complete, current, seen = 0, 0, None, set()
def close():
    global complete
    if current is not None and {"A", "B", "A / B"} <= seen:
        complete += 1
for cell in cells:
    m = re.fullmatch(r"Сорт (\d+)", cell)
    if m:
        close()
        grades += 1
        current, seen = m.group(1), set()
    elif current is not None:
        if cell in ("Компонент A", "A"):
            seen.add("A")
        elif cell in ("Компонент B", "B"):
            seen.add("B")
        elif cell in ("A / B", "A/B"):
            seen.add("A / B")
close()
print(grades, complete)
EOF
}

# One location: $1 its name, $2 and $3 the editors' addresses, $4 the reader's.
soak() {
    local label=$1 editor1=$2 editor2=$3 reader=$4
    local dir="$work/$label"
    mkdir -p "$dir"
    chmod 777 "$dir"
    local end=$((SECONDS + seconds))
    for n in 1 2; do
        local at=$editor1
        [ "$n" = 2 ] && at=$editor2
        (
            runs=0 failures=0 busy=0
            while [ $SECONDS -lt $end ]; do
                runs=$((runs + 1))
                if ! "$tool" --db "$at" --busy-timeout 60000 import-type "$work/big.xml" --replace \
                    >/dev/null 2>"$dir/editor$n.last"; then
                    if grep -q "База данных занята другой программой" "$dir/editor$n.last"; then
                        busy=$((busy + 1))
                    else
                        failures=$((failures + 1))
                        cat "$dir/editor$n.last" >>"$dir/editor.err"
                    fi
                fi
            done
            echo "$runs $failures $busy" >"$dir/editor$n.count"
        ) &
    done
    (
        catalogue=0 result=0 failures=0 started=$SECONDS
        while [ $SECONDS -lt $end ]; do
            for kind in catalogue result; do
                out="$dir/$kind.html"
                rm -f "$out"
                if [ $kind = catalogue ]; then
                    args=(report catalogue --type Большой --grades all -o "$out")
                    catalogue=$((catalogue + 1))
                else
                    args=(report result --type Большой --range all --no-graph "$work/probe.chr" -o "$out")
                    result=$((result + 1))
                fi
                if ! "$tool" --db "$reader" --busy-timeout 60000 "${args[@]}" >/dev/null 2>"$dir/reader.last"; then
                    failures=$((failures + 1))
                    { echo "$kind: exit not 0"; cat "$dir/reader.last"; } >>"$dir/reader.err"
                    continue
                fi
                read -r found complete < <(complete_grades "$out")
                if [ "$found" != $grades ] || [ "$complete" != $grades ]; then
                    failures=$((failures + 1))
                    echo "$kind: $found grades, $complete with their rows" >>"$dir/reader.err"
                    cp "$out" "$dir/incomplete-$kind-$((catalogue + result)).html"
                fi
            done
        done
        echo "$catalogue $result $failures $((SECONDS - started))" >"$dir/reader.count"
    ) &
    wait
    local r1 f1 b1 r2 f2 b2 cats results rfail took
    read -r r1 f1 b1 <"$dir/editor1.count"
    read -r r2 f2 b2 <"$dir/editor2.count"
    read -r cats results rfail took <"$dir/reader.count"
    echo "$label: editors (import-type --replace of $grades grades): $r1 + $r2 runs, $((f1 + f2)) failures, $((b1 + b2)) gave up waiting (busy)"
    echo "$label: reader: $cats catalogue reports, $results result reports (all grades) in $took s, $rfail incomplete or failed"
    [ -s "$dir/editor.err" ] && { echo "$label: editors' messages:"; sort "$dir/editor.err" | uniq -c | head; }
    [ -s "$dir/reader.err" ] && { echo "$label: reader's failures:"; sort "$dir/reader.err" | uniq -c | head; }
    [ $((f1 + f2 + rfail)) = 0 ]
}

status=0
if [ "$where" = file ] || [ "$where" = both ]; then
    db="$work/catalogue.db"
    "$tool" init-db "$db" >/dev/null
    "$tool" --db "$db" import-type "$work/big.xml" >/dev/null
    soak file "$db" "$db" "$db" || status=1
fi
if [ "$where" = server ] || [ "$where" = both ]; then
    [ -x "$pgbin/initdb" ] || { echo "PostgreSQL is not installed (Debian package postgresql)" >&2; exit 2; }
    [ "$(id -u)" = 0 ] && chown postgres:postgres "$work"
    as_server "$pgbin/initdb" --pgdata="$work/data" --username=postgres --auth=trust \
        --encoding=UTF8 --locale=C.UTF-8 --no-sync >/dev/null
    cat >>"$work/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$work'
port = 5432
EOF
    as_server "$pgbin/pg_ctl" --pgdata="$work/data" --log="$work/server.log" --wait start >/dev/null
    server_started=1
    psql() { "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 -h "$work" -p 5432 -U postgres "$@"; }
    psql -d postgres -c "CREATE DATABASE soak"
    url() { echo "postgresql://$1@/soak?host=$work&port=5432"; }
    "$tool" init-db "$(url postgres)" >/dev/null
    "$tool" --db "$(url postgres)" import-type "$work/big.xml" >/dev/null
    psql -d soak -f "$top/tools/catalogue-roles.sql" >/dev/null
    psql -d soak -c "CREATE ROLE alice LOGIN IN ROLE velmar_editor; CREATE ROLE bob LOGIN IN ROLE velmar_editor; CREATE ROLE rita LOGIN IN ROLE velmar_reader"
    psql -d soak -f "$top/tools/catalogue-roles.sql" >/dev/null
    soak server "$(url alice)" "$(url bob)" "$(url rita)" || status=1
fi
exit $status
