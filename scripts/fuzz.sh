#!/usr/bin/env bash
# Fuzzes the save reader, the quick content JSON reader (against nlohmann's parser) and the content
# loader (a scene file, a template) with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh SECONDS      each target for SECONDS seconds; new inputs are kept in build/fuzz/corpus/
#   scripts/fuzz.sh --runs N     each loader target for exactly N inputs, the save and JSON readers for 25 N, from a
#                                fresh corpus with a fixed seed (CI: repeatable)
#
# Seeds: the reference save files and the shipped scenes and templates. A finding stops its target
# with the input written to build/fuzz/findings/ and the script fails. Each target ends with a line
# "figure fuzz_execs_TARGET N".
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/fuzz.sh SECONDS | --runs N" >&2; exit 2; }
[ $# -ge 1 ] || usage
if [ "$1" = "--runs" ]; then
  [ $# -eq 2 ] && [[ "$2" =~ ^[0-9]+$ ]] || usage
  runs=$2
  fresh=1
else
  [ $# -eq 1 ] && [[ "$1" =~ ^[0-9]+$ ]] && [ "$1" -gt 0 ] || usage
  runs=""
  seconds=$1
  fresh=0
fi

scripts/setup.sh
# clang and its libFuzzer and sanitizer runtimes, from Debian.
need=()
for p in clang-14 libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
  else
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
  fi
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=build/fuzz/work
rm -rf "$work"
mkdir -p "$work" build/fuzz/findings

# The reference saves live in the repository once moved there; until then beside it.
saves=""
for d in tests/data/save ../shared/testdata/save; do
  if ls "$d"/*.GameSave.s >/dev/null 2>&1; then saves="$d"; break; fi
done
[ -n "$saves" ] || { echo "fuzz: no reference save files found" >&2; exit 1; }
mkdir -p "$work/seed-save" "$work/seed-scene" "$work/seed-template"
cp "$saves"/*.GameSave.s "$work/seed-save/"
cp content/scenes/*.json fuzz/seeds/scene-*.json "$work/seed-scene/"
find content/templates -name '*.json' -exec cp --backup=numbered {} "$work/seed-template/" \;
cp fuzz/seeds/template-*.json "$work/seed-template/"

failed=0
for target in save_reader json_text scene_file template; do
  case $target in
    save_reader) seeds=$work/seed-save ;;
    json_text | scene_file) seeds=$work/seed-scene ;;
    template) seeds=$work/seed-template ;;
  esac
  if [ -n "$runs" ]; then
    # The save reader and the JSON reader are hundreds of times faster than the loader: they get 25
    # times the inputs.
    n=$runs
    case $target in save_reader | json_text) n=$((runs * 25)) ;; esac
    budget=(-runs="$n" -seed=1)
  else
    budget=(-max_total_time="$seconds")
  fi
  corpus=build/fuzz/corpus/$target
  [ "$fresh" -eq 1 ] && corpus=$work/corpus-$target
  mkdir -p "$corpus"
  log=$work/$target.log
  echo "== fuzz_$target (${budget[*]})"
  if ! build/fuzz/fuzz/fuzz_$target "${budget[@]}" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix=build/fuzz/findings/$target- -print_final_stats=1 "$corpus" "$seeds" >"$log" 2>&1; then
    failed=1
    tail -40 "$log" >&2
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  echo "figure fuzz_execs_$target ${execs:-0}"
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: a target found a problem; its input is in build/fuzz/findings/" >&2
  exit 1
fi
echo "fuzz: no problem found"
