#!/usr/bin/env bash
# Sets up a fresh machine, builds quorv and runs its demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quorv
exec build/default/bin/quorv demo "$@"
