#!/usr/bin/env bash
# Installs what is needed, builds, and starts the game. Extra arguments go to t2.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec ./build/app/t2 "$@"
