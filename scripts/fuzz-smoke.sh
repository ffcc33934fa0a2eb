#!/usr/bin/env bash
# Runs every fuzz target for a few seconds from its seed corpus (fuzz/corpus/<name>/ when present).
# (The scene parser's seeds are made from the saver's scenes by scripts/scene-seeds.py.)
set -euo pipefail
dir=$1
seconds=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
targets=("$dir"/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz-smoke: no fuzz targets yet"
  exit 0
fi
for t in "${targets[@]}"; do
  name=$(basename "$t")
  name=${name#fuzz_}
  work=$(mktemp -d)
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  # The scene reader starts from the builder target's seeds too.
  [ "$name" = scene_parser ] && seeds+=("$root/fuzz/corpus/scene_file")
  echo "fuzz-smoke: $name for ${seconds}s"
  # The leaks of system libraries the tests also ignore (tests/lsan.supp) are not ours either.
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=0 "$work" "${seeds[@]}" > "$work.log" 2>&1 || { tail -n 60 "$work.log"; rm -rf "$work" "$work.log"; exit 1; }
  rm -rf "$work" "$work.log"
done
echo "fuzz-smoke: all targets ran clean"
