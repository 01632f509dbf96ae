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
  --store "$store" --verbose 2>&1 >/dev/null | sed -n "s/.*first screen's pictures: //p")
if ((${#pictures[@]} == 0)); then
  echo "process.sh: the game named no first-screen pictures" >&2
  exit 1
fi
runs_file=$(mktemp)
trap 'rm -f "$runs_file"' EXIT
# A new order every round: each program gains or loses by the one before it (its files in the
# page cache, the display server's state), by a few percent here.
for ((i = 0; i < runs; i++)); do
  for program in $(shuf -e game floor shown); do
    case $program in
      game) echo "game $(measure "$build/app/chronotap" --res "$res" --store "$store")" ;;
      floor) echo "floor $(measure "$build/bench/floor_process")" ;;
      shown) echo "shown $(measure "$build/bench/floor_process" "${pictures[@]}")" ;;
    esac
  done
done >"$runs_file"
# Means for the goals; medians beside them, which one slow run (the host's, not the
# program's) does not move.
sort -k1,1 -k2,2n "$runs_file" | awk -v p="${#pictures[@]}" '
  { e[$1] += $2; f[$1] += $3; n[$1]++; at[$1, n[$1]] = $2 }
  END {
    for (k in n) m[k] = (n[k] % 2) ? at[k, (n[k] + 1) / 2] : (at[k, n[k] / 2] + at[k, n[k] / 2 + 1]) / 2
    ge = e["game"] / n["game"]; fe = e["floor"] / n["floor"]; se = e["shown"] / n["shown"]
    gf = f["game"] / n["game"]; ff = f["floor"] / n["floor"]; sf = f["shown"] / n["shown"]
    printf "start to exit:        game %.1f ms, floor %.1f ms, ratio %.2f (goal <= 1.1)\n", ge, fe, ge / fe
    printf "  medians:            game %.1f ms, floor %.1f ms, ratio %.2f\n", m["game"], m["floor"], m["game"] / m["floor"]
    printf "start to first frame: game %.1f ms, floor %.1f ms, game minus floor %.1f ms (goal <= 50 ms)\n", gf, ff, gf - ff
    printf "floor drawing the %d first-screen pictures: start to exit %.1f ms (game/it %.2f), first frame %.1f ms\n", p, se, ge / se, sf }'
