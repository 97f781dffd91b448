#!/usr/bin/env bash
# Builds pairlane and starts the game. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target pairlane
exec build/default/app/pairlane "$@"
