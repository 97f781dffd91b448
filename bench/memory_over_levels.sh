#!/bin/sh
# Peak memory of headless autoplayed runs that draw every tenth frame: after 1 level and after
# 50, each a fresh process measured by /usr/bin/time, and the ratio of the two.
# Usage: bench/memory_over_levels.sh [path/to/pairlane] [levels]
set -eu
game=${1:-build/default/app/pairlane}
levels=${2:-50}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

peak_kib() {
    rm -rf "$scratch/data"
    /usr/bin/time -f '%M' -o "$scratch/time" "$game" --headless --autoplay --mode ClassicEasy \
        --seed 1 --data-dir "$scratch/data" --draw-every 10 --levels "$1" >/dev/null 2>&1
    cat "$scratch/time"
}

one=$(peak_kib 1)
many=$(peak_kib "$levels")
awk -v a="$one" -v b="$many" -v n="$levels" 'BEGIN {
    printf "peak after 1 level: %.1f MiB, after %d levels: %.1f MiB, ratio %.3f\n",
        a / 1024, n, b / 1024, b / a }'
