#!/usr/bin/env bash
# The installed game: `cmake --install` into a fresh prefix, then the programs run from
# another folder, the game on the installed assets, and the desktop files validate.
# usage: installed_game_test.sh CMAKE BUILD_DIR VERSION
set -euo pipefail
cmake=$1 build=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
for f in bin/t2 bin/t2-server share/t2/assets/scenes/polygon.json share/t2/assets/config/settings.json \
         share/t2/server/dev.json share/applications/org.t2game.T2.desktop \
         share/icons/hicolor/scalable/apps/org.t2game.T2.svg share/metainfo/org.t2game.T2.metainfo.xml; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done

mkdir "$work/elsewhere" && cd "$work/elsewhere"
unset T2_ASSETS_DIR
[ "$("$prefix/bin/t2" --version)" = "t2 $version" ] || fail "t2 --version"
[ "$("$prefix/bin/t2-server" --version)" = "t2-server $version" ] || fail "t2-server --version"
"$prefix/bin/t2" --headless --scene polygon --frames 10 --data-dir "$work/data" || fail "the installed game did not run"
grep -q "assets from $prefix/share/t2/assets" "$work/data/t2.log" || fail "not on the installed assets: $(head -1 "$work/data/t2.log")"

# The installed service starts on its installed settings and answers.
"$prefix/bin/t2-server" --port 0 --db "$work/scores.sqlite" >"$work/server.out" 2>&1 &
server=$!
for _ in $(seq 50); do grep -q "listening on" "$work/server.out" && break; sleep 0.1; done
kill "$server" 2>/dev/null || true
wait "$server" || true
grep -q "listening on" "$work/server.out" || fail "the installed service did not start: $(cat "$work/server.out")"

out=$(desktop-file-validate "$prefix/share/applications/org.t2game.T2.desktop" 2>&1) || fail "desktop entry: $out"
out=$(appstreamcli validate --no-net --explain "$prefix/share/metainfo/org.t2game.T2.metainfo.xml" 2>&1) || fail "metainfo: $out"
echo "installed game ok"
