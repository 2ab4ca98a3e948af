#!/usr/bin/env bash
# The renderer against a peer on the same machine in one run: the render benchmark's
# drawing of each scene at 1280x720, then glmark2's "build" scene off screen at the same
# size, and the ratio of each scene's frame rate to glmark2's (the goal is 0.5 or more).
#   bash bench/glmark2_compare.sh [SCENES]     SCENES: comma list, default showroom,polygon,highway1
# Needs a built tree (bash scripts/build.sh) and glmark2 (bash scripts/setup.sh --bench);
# without glmark2 it prints the scenes' rates only.
set -euo pipefail
cd "$(dirname "$0")/.."
scenes="${1:-showroom,polygon,highway1}"
bench=build/bench/t2_bench_render
[ -x "$bench" ] || { echo "glmark2_compare: build first (bash scripts/build.sh)" >&2; exit 1; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$bench" --scenes="$scenes" --benchmark_filter='DrawOnly' --benchmark_min_time=2 --benchmark_format=json >"$out"
mapfile -t rates < <(python3 - "$out" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    scene = b["name"].split("/")[1]
    print(f'{scene} {b["fps"]:.1f} {int(b["draws"])} {int(b["triangles"])}')
PY
)

peer=""
if command -v glmark2 >/dev/null; then
    run=(glmark2 --off-screen --size 1280x720 -b build)
    [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null && run=(xvfb-run -a -s "-screen 0 1280x720x24" "${run[@]}")
    peer=$("${run[@]}" 2>/dev/null | sed -n 's/.*FPS: *\([0-9.]*\).*/\1/p' | head -1 || true)
fi

printf '%-12s %10s %8s %10s %14s\n' scene fps draws triangles "x glmark2"
for line in "${rates[@]}"; do
    read -r scene fps draws tris <<<"$line"
    ratio="-"
    [ -n "$peer" ] && ratio=$(python3 -c "print(f'{$fps / $peer:.2f}')")
    printf '%-12s %10s %8s %10s %14s\n' "$scene" "$fps" "$draws" "$tris" "$ratio"
done
[ -n "$peer" ] && echo "glmark2 build (off screen, 1280x720): $peer fps" || echo "glmark2 not found: no ratios"
