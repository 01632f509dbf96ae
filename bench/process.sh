#!/usr/bin/env bash
# The game as a process with real sound (SDL's dummy audio driver, a window) against
# floor_process, in turns: start to exit and start to the first drawn frame, in ms. Both
# quit right after their first frame is shown, so start to exit holds no play time. A second
# floor draws the pictures of the game's first screen (named by the game's debug log), each
# loaded and made into a texture one after the other: what showing that content costs at all.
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
# The first launch's first screen (the store stays at its first launch: every run quits at the
# first frame), as the game decodes it.
read -r -a pictures < <(CHRONOTAP_FIRST_FRAME_LINE=quit "$build/app/chronotap" --res "$res" \
  --store "$store" 2>&1 >/dev/null | sed -n "s/.*first screen's pictures: //p")
if ((${#pictures[@]} == 0)); then
  echo "process.sh: the game named no first-screen pictures" >&2
  exit 1
fi
game=(0 0); floor=(0 0); shown=(0 0)
add() { awk "BEGIN{print $1 + $2}"; }
# A new order every round: each program gains or loses by the one before it (its files in the
# page cache, the display server's state), by a few percent here.
for ((i = 0; i < runs; i++)); do
  for program in $(shuf -e game floor shown); do
    case $program in
      game)
        read -r e f < <(measure "$build/app/chronotap" --res "$res" --store "$store")
        game=($((game[0] + e)) "$(add "${game[1]}" "$f")") ;;
      floor)
        read -r e f < <(measure "$build/bench/floor_process")
        floor=($((floor[0] + e)) "$(add "${floor[1]}" "$f")") ;;
      shown)
        read -r e f < <(measure "$build/bench/floor_process" "${pictures[@]}")
        shown=($((shown[0] + e)) "$(add "${shown[1]}" "$f")") ;;
    esac
  done
done
awk -v n="$runs" -v p="${#pictures[@]}" -v ge="${game[0]}" -v gf="${game[1]}" \
  -v fe="${floor[0]}" -v ff="${floor[1]}" -v se="${shown[0]}" -v sf="${shown[1]}" 'BEGIN{
  printf "start to exit:        game %.1f ms, floor %.1f ms, ratio %.2f (goal <= 1.2)\n", ge/n, fe/n, ge/fe
  printf "start to first frame: game %.1f ms, floor %.1f ms, game minus floor %.1f ms (goal <= 50 ms)\n", gf/n, ff/n, (gf-ff)/n
  printf "floor drawing the %d first-screen pictures: start to exit %.1f ms (game/it %.2f), first frame %.1f ms\n", p, se/n, ge/se, sf/n }'
