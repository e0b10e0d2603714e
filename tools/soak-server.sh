#!/usr/bin/env bash
# Two programs sharing one catalogue on a PostgreSQL server for a while (60 s
# unless told otherwise): one edits, one identifies, both with the
# command-line tool of a build.
#
#   tools/soak-server.sh [BUILD_BIN_FOLDER] [SECONDS]
#
# A server of its own is made with initdb in a temporary folder (listening on a
# Unix socket there only; run as root, it runs as the postgres user) and the
# example catalogue put on it with init-db --example. Then, side by side:
#   - the editor replaces a user type copied from the example's diesel type
#     with the same type again (import-type --replace: delete and insert in one
#     transaction), round after round;
#   - the identifier identifies every example chromatogram against every type
#     (identify --type all --json), round after round, and compares each
#     answer with the one taken before the editor started: the replaced type
#     has the same grades, so every answer must be the same.
# A failure is a run that does not end with exit 0, or an answer that differs.
# Afterwards the catalogue is checked: foreign keys hold, the edited type is
# there exactly once with its grades, the other types are as before.
# Prints the rounds and failures of each side; exits 1 when anything failed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build/bin}
seconds=${2:-60}
tool="$bin/velmarident"
[ -x "$tool" ] || { echo "no $tool (build velmarident first)" >&2; exit 2; }
[ -d "$bin/examples" ] || { echo "no $bin/examples (build velmar_examples first)" >&2; exit 2; }

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$pgbin/initdb" ] || { echo "PostgreSQL is not installed (Debian package postgresql)" >&2; exit 2; }

work=$(mktemp -d /tmp/velmar-soak-XXXXXX)
chmod 711 "$work"
as_server() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid=postgres --regid=postgres --init-groups "$@"
    else
        "$@"
    fi
}
[ "$(id -u)" = 0 ] && chown postgres:postgres "$work"
cleanup() {
    as_server "$pgbin/pg_ctl" --pgdata="$work/data" --mode=immediate --wait stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
for name in $(env | grep -o '^PG[A-Z]*'); do unset "$name"; done
export LC_ALL=C.UTF-8

as_server "$pgbin/initdb" --pgdata="$work/data" --username=postgres --auth=trust \
    --encoding=UTF8 --locale=C.UTF-8 --no-sync >/dev/null
cat >>"$work/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$work'
port = 5432
EOF
as_server "$pgbin/pg_ctl" --pgdata="$work/data" --log="$work/server.log" --wait start >/dev/null
psql() { "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 -h "$work" -p 5432 -U postgres "$@"; }
psql -d postgres -c "CREATE DATABASE soak"
url="postgresql://postgres@/soak?host=$work&port=5432"
"$tool" init-db "$url" --example >/dev/null

# The type the editor replaces: the example's diesel type under a name of its own.
edited="Дизельное топливо (правка)"
"$tool" --db "$url" export-type --type "Дизельное топливо" "$work/diesel.xml" >/dev/null
"$tool" --db "$url" import-type "$work/diesel.xml" --name "$edited" >/dev/null
edit_round() {
    "$tool" --db "$url" import-type "$work/diesel.xml" --name "$edited" --replace >/dev/null
}
grades_before=$(psql -d soak -At -c "SELECT count(*) FROM Mixs m JOIN Themes t ON t.Theme = m.Theme WHERE t.Name = '$edited'")
others_before=$(psql -d soak -At -c "SELECT md5(string_agg(Theme || ':' || Name, ',' ORDER BY Theme)) FROM Themes WHERE Name <> '$edited'")

# The answers without the run's facts (start time, revision), which differ by design.
identify() {
    "$tool" --db "$url" identify --type all --json "$bin/examples" 2>/dev/null |
        sed -E 's/,"run":\{[^}]*\}\}$/}/'
}
identify >"$work/expected.json"
[ -s "$work/expected.json" ] || { echo "the first identification gave nothing" >&2; exit 1; }

end=$((SECONDS + seconds))
(
    runs=0 failures=0
    while [ $SECONDS -lt $end ]; do
        runs=$((runs + 1))
        if ! edit_round 2>>"$work/editor.err"; then
            failures=$((failures + 1))
        fi
    done
    echo "$runs $failures" >"$work/editor.count"
) &
editor=$!
(
    runs=0 failures=0
    while [ $SECONDS -lt $end ]; do
        runs=$((runs + 1))
        if ! identify >"$work/answer.json" || ! cmp -s "$work/answer.json" "$work/expected.json"; then
            failures=$((failures + 1))
            cp "$work/answer.json" "$work/differing-$runs.json"
            diff "$work/expected.json" "$work/answer.json" | head -5 >>"$work/identifier.err" || true
        fi
    done
    echo "$runs $failures" >"$work/identifier.count"
) &
identifier=$!
wait "$editor" "$identifier"

read -r edit_runs edit_failures <"$work/editor.count"
read -r ident_runs ident_failures <"$work/identifier.count"
echo "editor (import-type --replace): $edit_runs runs, $edit_failures failures"
echo "identifier (identify --type all, $(ls "$bin/examples"/*.chr | wc -l) chromatograms): $ident_runs runs, $ident_failures failures"
[ -s "$work/editor.err" ] && { echo "editor's messages:"; sort "$work/editor.err" | uniq -c | head; }
[ -s "$work/identifier.err" ] && { echo "identifier's differences:"; head -20 "$work/identifier.err"; }

# The catalogue afterwards.
problems=$(psql -d soak -At <<'EOF'
SELECT 'grade without type: ' || count(*) FROM Mixs m WHERE NOT EXISTS (SELECT 1 FROM Themes t WHERE t.Theme = m.Theme) HAVING count(*) > 0;
SELECT 'component without grade: ' || count(*) FROM Components c WHERE NOT EXISTS (SELECT 1 FROM Mixs m WHERE m.Mix = c.Mix) HAVING count(*) > 0;
SELECT 'ratio without grade: ' || count(*) FROM Divides d WHERE NOT EXISTS (SELECT 1 FROM Mixs m WHERE m.Mix = d.Mix) HAVING count(*) > 0;
SELECT 'ratio without component: ' || count(*) FROM Divides d WHERE NOT EXISTS (SELECT 1 FROM Components c WHERE c.Component = d.CompIndex1) OR NOT EXISTS (SELECT 1 FROM Components c WHERE c.Component = d.CompIndex2) HAVING count(*) > 0;
EOF
)
copies=$(psql -d soak -At -c "SELECT count(*) FROM Themes WHERE Name = '$edited'")
grades_after=$(psql -d soak -At -c "SELECT count(*) FROM Mixs m JOIN Themes t ON t.Theme = m.Theme WHERE t.Name = '$edited'")
others_after=$(psql -d soak -At -c "SELECT md5(string_agg(Theme || ':' || Name, ',' ORDER BY Theme)) FROM Themes WHERE Name <> '$edited'")
[ "$copies" = 1 ] || problems+=$'\n'"the edited type is there $copies times"
[ "$grades_after" = "$grades_before" ] || problems+=$'\n'"the edited type has $grades_after grades, not $grades_before"
[ "$others_after" = "$others_before" ] || problems+=$'\n'"the other types changed"
if [ -n "$problems" ]; then
    echo "catalogue afterwards: NOT consistent:$problems"
else
    echo "catalogue afterwards: consistent (keys hold; the edited type once, with its $grades_after grades; the other types unchanged)"
fi

[ "$edit_failures" = 0 ] && [ "$ident_failures" = 0 ] && [ -z "$problems" ]
