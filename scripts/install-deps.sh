#!/usr/bin/env bash
# Installs the Debian packages quorv needs to build, test, benchmark and fuzz (node runs the
# viewer page's script tests, chromium opens the page headless in the browser test).
# --with-blender adds Blender and python3-numpy for the Blender add-on's tests (Debian's Blender
# runs on the system's Python, and its glTF exporter fails without numpy); without them those
# tests skip, saying so.
# Idempotent: prints nothing and downloads nothing when everything is present.
# Usage: scripts/install-deps.sh [--with-blender]
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libmeshoptimizer-dev libassimp-dev assimp-utils
  libsimdjson-dev libpng-dev gltfpack
  nodejs chromium
)
case "${1:-}" in
  --with-blender) packages+=(blender python3-numpy) ;;
  "") ;;
  *) echo "usage: scripts/install-deps.sh [--with-blender]" >&2; exit 1 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
