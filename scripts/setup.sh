#!/usr/bin/env bash
# Installs the Debian packages the game's build and tests need. Safe to run again:
# only what is missing is installed. With --bench also the peer that
# bench/glmark2_compare.sh measures against (glmark2, run under a virtual X server).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  libssl-dev nlohmann-json3-dev libglm-dev libbullet-dev libstb-dev fonts-dejavu-core
  libcpp-httplib-dev libcurl4-openssl-dev libsqlite3-dev libpq-dev postgresql
  libsdl2-dev libegl-dev libgl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libglew-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  desktop-file-utils appstream clang-format
)
[ "${1:-}" = "--bench" ] && packages+=(glmark2-x11 xvfb xauth)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
