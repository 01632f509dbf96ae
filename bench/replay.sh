#!/usr/bin/env bash
# A replay of two play-throughs against the headless autoplay that recorded them: frames per
# wall second of each process, start to exit (the replay has no player to look at the scene,
# so it should run at least as fast). Rounds alternate the two; medians at the end.
# Usage: bench/replay.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=${1:?build dir}; rounds=${2:-5}
res=${CHRONOTAP_RES:-$(dirname "$0")/../res}
scratch=$(mktemp -d); trap 'rm -rf "$scratch"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
exe=$build/app/chronotap
seconds() {  # the wall seconds of a command
  local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
  awk "BEGIN { printf \"%.3f\", ($t1 - $t0) / 1e9 }"
}
autoplay_fps=(); replay_fps=()
for ((round = 0; round < rounds; ++round)); do
  rm -f "$scratch"/*
  a=$(seconds "$exe" --headless --autoplay --autoplay-turns 2 --res "$res" \
      --store "$scratch/a.sqlite" --record "$scratch/a.jsonl")
  frames=$(tail -1 "$scratch/a.jsonl" | sed 's/{"end":\([0-9]*\)}/\1/')
  # Into a store file as the autoplay writes one: both pay the same syncs.
  r=$(seconds "$exe" --replay "$scratch/a.jsonl" --res "$res" --store "$scratch/r.sqlite")
  autoplay_fps+=("$(python3 -c "print(round($frames / $a))")")
  replay_fps+=("$(python3 -c "print(round($frames / $r))")")
  echo "round $((round + 1)): $frames frames; autoplay ${a}s ${autoplay_fps[-1]} fps; replay ${r}s ${replay_fps[-1]} fps"
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
am=$(median "${autoplay_fps[@]}"); rm_=$(median "${replay_fps[@]}")
echo "median frames per wall second: autoplay $am, replay $rm_ ($(python3 -c "print(round($rm_ / $am, 2))")x)"
