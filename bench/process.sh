#!/usr/bin/env bash
# The game as a process with real sound (SDL's dummy audio driver, a window) against
# floor_process, alternately: start to exit and start to the first drawn frame, in ms. Both
# quit right after their first frame is shown, so start to exit holds no play time.
# Usage: bench/process.sh BUILD_DIR [RUNS]   (needs DISPLAY; Xvfb will do)
set -euo pipefail
build=${1:?build dir}; runs=${2:-10}
res=${CHRONOTAP_RES:-$(dirname "$0")/../res}
store=$(mktemp -d)/store.sqlite
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
measure() {  # prints "exit_ms first_frame_ms"
  local t0 out t1 first
  t0=$(date +%s%N); out=$(CHRONOTAP_FIRST_FRAME_LINE=quit "$@" 2>/dev/null); t1=$(date +%s%N)
  first=$(grep -o 'first frame drawn after [0-9.]*' <<<"$out" | awk '{print $5}')
  if [[ -z $first ]]; then
    echo "process.sh: no first-frame line from $1" >&2
    exit 1
  fi
  echo "$(( (t1 - t0) / 1000000 )) $first"
}
game=(0 0); floor=(0 0)
for ((i = 0; i < runs; i++)); do
  read -r e f < <(measure "$build/app/chronotap" --res "$res" --store "$store")
  game=($((game[0] + e)) $(awk "BEGIN{print ${game[1]} + $f}"))
  read -r e f < <(measure "$build/bench/floor_process")
  floor=($((floor[0] + e)) $(awk "BEGIN{print ${floor[1]} + $f}"))
done
awk -v n="$runs" -v ge="${game[0]}" -v gf="${game[1]}" -v fe="${floor[0]}" -v ff="${floor[1]}" 'BEGIN{
  printf "start to exit:        game %.1f ms, floor %.1f ms, ratio %.2f (goal <= 1.2)\n", ge/n, fe/n, ge/fe
  printf "start to first frame: game %.1f ms, floor %.1f ms, game minus floor %.1f ms (goal <= 50 ms)\n", gf/n, ff/n, (gf-ff)/n }'
