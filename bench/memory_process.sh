#!/usr/bin/env bash
# Peak resident memory (VmHWM, through /usr/bin/time's %M) of a windowed first launch that runs
# SECONDS (3 unless told) against floor_process holding its window as long, in turns in a new
# order every round: the floor with nothing drawn (the same libraries, window and mixer), and
# the floor drawing the pictures of the game's first screen. Each game run starts from a new
# store, so every one is a first launch.
# Usage: bench/memory_process.sh BUILD_DIR [RUNS] [SECONDS]   (needs DISPLAY; Xvfb will do)
set -euo pipefail
build=${1:?build dir}; runs=${2:-5}; seconds=${3:-3}
res=${CHRONOTAP_RES:-$(dirname "$0")/../res}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
peak() {  # prints the peak in KiB
  /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null 2>&1
  cat "$work/peak"
}
read -r -a pictures < <(CHRONOTAP_FIRST_FRAME_LINE=quit "$build/app/chronotap" --res "$res" \
  --store "$work/probe.sqlite" --verbose 2>&1 >/dev/null | sed -n "s/.*first screen's pictures: //p")
for ((i = 0; i < runs; i++)); do
  for program in $(shuf -e game floor shown); do
    case $program in
      game)
        rm -rf "$work/store" && mkdir "$work/store"
        echo "game $(peak "$build/app/chronotap" --res "$res" --store "$work/store/s.sqlite" \
          --quit-after "$seconds")" ;;
      floor) echo "floor $(peak "$build/bench/floor_process" --for "$seconds")" ;;
      shown) echo "shown $(peak "$build/bench/floor_process" --for "$seconds" "${pictures[@]}")" ;;
    esac
  done
done >"$work/runs"
sort -k1,1 -k2,2n "$work/runs" | awk -v s="$seconds" '
  { n[$1]++; at[$1, n[$1]] = $2 / 1024 }
  END {
    for (k in n) {
      m[k] = (n[k] % 2) ? at[k, (n[k] + 1) / 2] : (at[k, n[k] / 2] + at[k, n[k] / 2 + 1]) / 2
      lo[k] = at[k, 1]; hi[k] = at[k, n[k]]
    }
    printf "peak resident memory over %s s, median (range) in MiB:\n", s
    printf "  game  %.1f (%.1f-%.1f)\n", m["game"], lo["game"], hi["game"]
    printf "  floor %.1f (%.1f-%.1f): game/floor %.2f (goal <= 1.3)\n", m["floor"], lo["floor"], hi["floor"], m["game"] / m["floor"]
    printf "  floor drawing the first screen %.1f (%.1f-%.1f): game/it %.2f\n", m["shown"], lo["shown"], hi["shown"], m["game"] / m["shown"] }'
