#!/usr/bin/env bash
# The difficulty curve, measured: the built-in player plays every floor many times headless at each
# skill, each run from its own seed (so a run repeats), and the win rates are printed as
# "figure winrate_floorN_SKILL VALUE" lines (0 to 1) and written as a table to docs/balance.md.
#
#   scripts/balance.sh [--runs N] [--floors "1 2 ..."] [--skills "novice average expert"]
#                      [--jobs N] [--no-doc]
#
# Runs seeds 1..N on every floor at every skill (default 40), at most --jobs games at a time
# (default 6, never more than the machine's cores). Uses the release build in build/release, or the
# binary TARVO_BALANCE_BIN names, on this checkout's content or the folder TARVO_BALANCE_CONTENT names.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=40
floors="1 2 3 4 5 6 7 8 9 10 11 12"
skills="novice average expert"
jobs=6
write_doc=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --floors) floors="$2"; shift 2 ;;
    --skills) skills="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --no-doc) write_doc=0; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "balance.sh: unknown option \"$1\" (see --help)" >&2; exit 2 ;;
  esac
done
case "$runs" in ''|*[!0-9]*) echo "balance.sh: --runs: expected a whole number, found \"$runs\"" >&2; exit 2 ;; esac
case "$jobs" in ''|*[!0-9]*) echo "balance.sh: --jobs: expected a whole number, found \"$jobs\"" >&2; exit 2 ;; esac
[ "$runs" -ge 1 ] || { echo "balance.sh: --runs: at least 1" >&2; exit 2; }
cores=$(nproc 2>/dev/null || echo 1)
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le "$cores" ] || jobs=$cores

if [ -z "${TARVO_BALANCE_BIN:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$jobs" --target tarvo-headless >/dev/null
  TARVO_BALANCE_BIN=build/release/app/tarvo-headless
fi
export TARVO_BALANCE_BIN
export TARVO_BALANCE_CONTENT="${TARVO_BALANCE_CONTENT:-$PWD/content}"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-balance-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TARVO_BALANCE_SCRATCH="$scratch"

# One run: "FLOOR SKILL SEED won|lost|none REASON". Two and a half minutes of game is far more than
# any floor takes; a run that reaches no outcome in it counts as lost ("none").
run_one() {
  local floor=$1 skill=$2 seed=$3
  local dir="$TARVO_BALANCE_SCRATCH/$floor-$skill-$seed"
  mkdir -p "$dir/data"
  "$TARVO_BALANCE_BIN" --headless --autoplay --autoplay-skill "$skill" --seed "$seed" --floor "$floor" \
    --quit-after-level --frames 9000 --content "$TARVO_BALANCE_CONTENT" --data-dir "$dir/data" \
    --events "$dir/events.jsonl" >/dev/null 2>&1 || true
  local end
  end=$(grep -m1 '"event":"level_end"' "$dir/events.jsonl" 2>/dev/null || true)
  if [ -z "$end" ]; then
    echo "$floor $skill $seed none no-outcome"
  elif [[ "$end" == *'"won":true'* ]]; then
    echo "$floor $skill $seed won -"
  else
    local message
    message=$(sed -n 's/.*"message":"\([^"]*\)".*/\1/p' <<<"$end" | tr ' ' '_')
    echo "$floor $skill $seed lost ${message:-lost}"
  fi
  rm -rf "$dir"
}
export -f run_one

start=$(date +%s)
for floor in $floors; do
  for skill in $skills; do
    for ((seed = 1; seed <= runs; ++seed)); do echo "$floor $skill $seed"; done
  done
done | xargs -P "$jobs" -n 3 bash -c 'run_one "$@"' _ >"$scratch/results"
seconds=$(($(date +%s) - start))

# Per floor and skill: wins, and the losses by reason.
summary=$(awk '
  { key = $1 " " $2; total[key]++; if ($4 == "won") wins[key]++; else reasons[key] = reasons[key] " " $5 }
  END {
    for (key in total) {
      split(key, k, " ")
      n = split(reasons[key], r, " "); delete count; list = ""
      for (i = 1; i <= n; ++i) count[r[i]]++
      for (m in count) list = list (list == "" ? "" : ", ") count[m] " " m
      printf "%d %s %d %d %s\n", k[1], k[2], wins[key] + 0, total[key], (list == "" ? "-" : list)
    }
  }' "$scratch/results" | sort -k1,1n -k2,2)

while read -r floor skill wins total _; do
  awk -v f="$floor" -v s="$skill" -v w="$wins" -v t="$total" \
    'BEGIN { printf "figure winrate_floor%d_%s %.3f\n", f, s, w / t }'
done <<<"$summary"

[ "$write_doc" = 1 ] || exit 0

# The targets, checked on what was measured (percentages of the runs won).
rate() { awk -v f="$1" -v s="$2" '$1 == f && $2 == s { printf "%.0f", 100 * $3 / $4; found = 1 } END { if (!found) print "" }' <<<"$summary"; }
checks=""
check() { checks+="| $1 | $2 | $3 |"$'\n'; }
verdict() { if [ -z "$1" ]; then echo "not measured"; elif awk "BEGIN { exit !($2) }"; then echo "met"; else echo "**missed**"; fi; }
last_floor=$(tr ' ' '\n' <<<"$floors" | sort -n | tail -1)
first_floor=$(tr ' ' '\n' <<<"$floors" | sort -n | head -1)
expert_low=100
for floor in $floors; do
  r=$(rate "$floor" expert)
  [ -n "$r" ] && [ "$r" -lt "$expert_low" ] && expert_low=$r
done
r=$(rate "$first_floor" expert)
check "expert wins every floor in >= 90 %" "lowest $expert_low %" "$(verdict "$r" "$expert_low >= 90")"
r=$(rate 1 average); check "average wins floor 1 in >= 90 %" "${r:-?} %" "$(verdict "$r" "${r:-0} >= 90")"
r=$(rate 12 average); check "average wins floor 12 in 40-70 %" "${r:-?} %" "$(verdict "$r" "${r:-0} >= 40 && ${r:-0} <= 70")"
r=$(rate 1 novice); check "novice wins floor 1 in >= 60 %" "${r:-?} %" "$(verdict "$r" "${r:-0} >= 60")"
late=""; late_lost=1
for floor in 9 10 11 12; do
  r=$(rate "$floor" novice)
  late+="${late:+, }${r:-?}"
  [ -n "$r" ] && [ "$r" -lt 50 ] || late_lost=0
done
check "novice loses most of floors 9-12" "wins $late %" "$(verdict "$(rate 12 novice)" "$late_lost == 1")"
for skill in $skills; do
  worst=""; worst_step=-100; prev=""
  for floor in $(tr ' ' '\n' <<<"$floors" | sort -n); do
    r=$(rate "$floor" "$skill")
    if [ -n "$prev" ] && [ -n "$r" ] && [ $((r - prev)) -gt "$worst_step" ]; then
      worst_step=$((r - prev)); worst="floor $((floor - 1)) to $floor"
    fi
    prev=$r
  done
  check "$skill: no floor harder than the next by more than 15 points" \
    "largest rise ${worst_step#-100} points${worst:+ ($worst)}" "$(verdict "$worst" "$worst_step <= 15")"
done

skill_lines=$(sed -n 's/^constexpr AutoPlayerSkill k\([A-Za-z]*\){[^,]*, *\([0-9.]*\)f, *\([0-9.]*\)f, *\([0-9.]*\)f};.*/| \1 | \2 | \3 | \4 |/p' app/AutoPlayerSkill.cpp)
{
  echo "# The difficulty curve, measured"
  echo
  echo "Written by \`scripts/balance.sh\` (do not edit by hand): the built-in player played each floor"
  echo "$runs times at each skill (\`--autoplay --autoplay-skill SKILL --seed N --floor F\`, seeds 1 to $runs),"
  echo "headless, from a fresh save standing on the floor. A run is won when the floor is won; \"TOO SLOW\""
  echo "is a run-up too slow at the start line, \"YOU LOSE\" an enemy's shot. Measured in"
  echo "$seconds s with $jobs games at a time."
  echo
  echo "## Win rates (per cent of the runs)"
  echo
  printf "| floor |"; for skill in $skills; do printf " %s |" "$skill"; done; echo
  printf "|---|"; for skill in $skills; do printf "%s" "---|"; done; echo
  for floor in $floors; do
    printf "| %s |" "$floor"
    for skill in $skills; do printf " %s |" "$(rate "$floor" "$skill")"; done
    echo
  done
  echo
  echo "## The targets"
  echo
  echo "| target | measured | |"
  echo "|---|---|---|"
  printf "%s" "$checks"
  echo
  echo "## Why the runs were lost"
  echo
  echo "| floor | skill | won | lost, by reason |"
  echo "|---|---|---|---|"
  while read -r floor skill wins total reasons; do
    echo "| $floor | $skill | $wins / $total | ${reasons//_/ } |"
  done <<<"$summary"
  echo
  echo "## The skills"
  echo
  echo "\`--autoplay-skill\` takes novice (0), average (0.5), expert (1) or any number between; every value"
  echo "goes in a straight line from the novice's to the expert's (\`app/AutoPlayerSkill.cpp\`):"
  echo
  echo "| skill | run-up taps a second | reaction (s) | aim error (share of the screen's width) |"
  echo "|---|---|---|---|"
  echo "$skill_lines"
  echo
  echo "Each run-up attempt draws its own pace around the skill's (6 % spread) and each tap wanders 15 %"
  echo "around it; each reaction wanders 25 %; an aimed tap lands around the enemy's middle with the aim"
  echo "error as its spread on each axis. Once it has fired at an enemy the player turns to the next one"
  echo "for 1.4 s (a bullet in slow motion takes about that long to arrive), then fires at whoever still"
  echo "stands."
} >docs/balance.md
echo "balance: $((runs)) runs a floor and skill in $seconds s; the table is in docs/balance.md" >&2
