#!/usr/bin/env bash
# Load test of t2-server: the leaderboard listing, then signed posts, for DURATION seconds
# each (default 30) with wrk, printing requests per second, latency percentiles (p50, p99,
# p99.9) and the errors (socket errors, non-2xx answers, and the server's count by status).
#
#   bash bench/load/run.sh [build dir]
#   DURATION=10 CONNECTIONS=128 THREADS=4 ONLY=list bash bench/load/run.sh   (ONLY=list or post)
#   PG=1 bash bench/load/run.sh      the scores in a throwaway PostgreSQL server instead of SQLite
#   RATE=10000 bash bench/load/run.sh   a fixed rate of requests per second (our open-loop
#                                       t2-loadgen instead of wrk: latency counted from when each
#                                       request was due, so a stall is charged to every request
#                                       it held up)
#
# Needs wrk (Debian package wrk) and python3 (and postgresql for PG=1). The server runs on
# 127.0.0.1 with the rate limit off (every post comes from one address) and a fresh database in
# a temporary folder; SERVER_THREADS sets its workers (default 64), SERVER_LOG where its
# request lines go, SHOW_LOG how many of its other lines to print, SHOW_FILES=1 lists the
# database files at the end (the journal's size).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
server_bin=$build/server/t2-server
duration=${DURATION:-30}
threads=${THREADS:-4}
connections=${CONNECTIONS:-64}
server_threads=${SERVER_THREADS:-64}
posts=${POSTS:-1000000}

rate=${RATE:-}
loadgen=$build/bench/t2-loadgen
if [ -n "$rate" ]; then
    [ -x "$loadgen" ] || { echo "no $loadgen: build the bench target t2-loadgen first" >&2; exit 2; }
else
    command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 2; }
fi
[ -x "$server_bin" ] || { echo "no $server_bin: build first" >&2; exit 2; }

work=$(mktemp -d)
server_pid=
pg_ctl=
as_pg=()
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    if [ -n "$pg_ctl" ]; then "${as_pg[@]}" "$pg_ctl" -D "$work/pg/data" -m immediate stop >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

store=(--db "$work/scores.sqlite")
if [ -n "${PG:-}" ]; then
    # A throwaway cluster on a socket in the work folder; initdb and postgres refuse root.
    pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
    [ -x "$pg_bin/initdb" ] || { echo "PostgreSQL is not installed (apt-get install postgresql)" >&2; exit 2; }
    mkdir -p "$work/pg"
    if [ "$(id -u)" -eq 0 ]; then
        chmod 755 "$work"
        chown postgres "$work/pg"
        as_pg=(runuser -u postgres --)
    fi
    "${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg/data" -U t2 --auth=trust -E UTF8 --locale=C >"$work/pg/initdb.log"
    pg_ctl=$pg_bin/pg_ctl
    # The production settings of README's score service section: checkpoints far apart and spread
    # out, so the flushes that answer posts do not queue behind them.
    pg_settings="-c shared_buffers=256MB -c wal_buffers=16MB -c max_wal_size=4GB -c checkpoint_timeout=15min"
    pg_settings+=" -c checkpoint_completion_target=0.9"
    "${as_pg[@]}" "$pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w \
        -o "-k $work/pg -p 55432 -c listen_addresses= -c max_connections=50 $pg_settings" start >/dev/null
    pg_conninfo="host=$work/pg port=55432 user=t2 dbname=postgres"
    store=(--pg "$pg_conninfo")
fi

# The development signing values; the rate limit and the per-address cap off in effect, since
# every request comes from 127.0.0.1.
python3 - "$root/server/config/dev.json" "$work/config.json" "$server_threads" <<'PY'
import json, sys
c = json.load(open(sys.argv[1], encoding="utf-8"))
c["server"].update({"post_burst": 0, "threads": int(sys.argv[3]), "max_connections_per_address": 100000})
json.dump(c, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
PY
python3 "$here/make_posts.py" "$work/config.json" "$posts" "$work/posts.txt"

"$server_bin" --port 0 --host 127.0.0.1 "${store[@]}" --config "$work/config.json" \
    >"$work/port.txt" 2>"${SERVER_LOG:-$work/server.log}" &
server_pid=$!
for _ in $(seq 100); do grep -q listening "$work/port.txt" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/.*:\([0-9]*\)$/\1/p' "$work/port.txt")
[ -n "$port" ] || { echo "t2-server did not start" >&2; exit 1; }
base=http://127.0.0.1:$port

# A table worth paging through: the first 2000 posts, sent one by one.
python3 - "$port" "$work/posts.txt" <<'PY'
import http.client, sys
c = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]))
for line in open(sys.argv[2]).readlines()[:2000]:
    c.request("GET", line.strip())
    r = c.getresponse()
    r.read()
    assert r.status == 200, r.status
PY
tail -n +2001 "$work/posts.txt" >"$work/fresh.txt"

only=${ONLY:-}
if [ "$only" != post ]; then
if [ -n "$rate" ]; then
    echo "== listing: $rate requests/s, $connections connections, ${duration}s"
    for page in $(seq 0 99); do echo "/tamber2/display.php?&from=$page&guid=load-reader"; done >"$work/list.txt"
    "$loadgen" --port "$port" --rate "$rate" --seconds "$duration" --connections "$connections" --paths "$work/list.txt"
else
    echo "== listing: $threads threads, $connections connections, ${duration}s"
    wrk -t"$threads" -c"$connections" -d"${duration}s" --latency -s "$here/list.lua" "$base"
fi
echo
fi
[ "$only" = list ] && exit 0
if [ -n "$rate" ]; then
    echo "== posting: $rate requests/s, $connections connections, ${duration}s"
    "$loadgen" --port "$port" --rate "$rate" --seconds "$duration" --connections "$connections" --paths "$work/fresh.txt"
else
    echo "== posting: $threads threads, $connections connections, ${duration}s"
    POSTS_FILE="$work/fresh.txt" WRK_THREADS=$threads \
        wrk -t"$threads" -c"$connections" -d"${duration}s" --latency -s "$here/post.lua" "$base"
fi
echo
[ -n "${SHOW_FILES:-}" ] && ls -la "$work"
echo "answers other than 200 (status: count):"
awk '$3 != 200 { n[$3]++ } END { for (s in n) print "  " s ": " n[s] }' "$work/server.log"
grep -v "^GET " "$work/server.log" | head -${SHOW_LOG:-5} || true
if [ -n "${PG:-}" ]; then
    echo "rows stored: $(psql "$pg_conninfo" -tAc 'select count(*) from scores')"
else
    echo "rows stored: $(python3 -c "
import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute('select count(*) from scores').fetchone()[0])" "$work/scores.sqlite")"
fi
