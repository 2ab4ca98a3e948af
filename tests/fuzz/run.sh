#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each from its seeds
# (made from the shipped files) for SECONDS, 5 by default. New inputs gather in
# build-fuzz/corpus/<target>/, anything that fails in build-fuzz/artifacts/.
#   bash tests/fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-5}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_scene_loader fuzz_plain_store fuzz_encrypted_store fuzz_settings_reply fuzz_listing_reply fuzz_server_request)
fi
cxx=$(command -v clang++-14 || command -v clang++)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DT2_FUZZ=ON -DT2_BUILD_TESTS=OFF -DT2_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"
rm -rf build-fuzz/seeds
python3 tests/fuzz/make_seeds.py build-fuzz/seeds
mkdir -p build-fuzz/artifacts
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  echo "== $t: ${seconds} s"
  rc=0
  "./build-fuzz/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/artifacts/$t-" "build-fuzz/corpus/$t" "build-fuzz/seeds/$t" \
    >"build-fuzz/artifacts/$t.log" 2>&1 || rc=$?
  grep -E '^stat::(number_of_executed_units|new_units_added)' "build-fuzz/artifacts/$t.log" || true
  if [ "$rc" -ne 0 ]; then
    grep -E '^(==[0-9]+==|SUMMARY|artifact_prefix|Test unit written)' "build-fuzz/artifacts/$t.log" || true
    echo "$t failed (exit $rc); the log is build-fuzz/artifacts/$t.log"
    exit 1
  fi
done
