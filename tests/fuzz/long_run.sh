#!/usr/bin/env bash
# A long run of one fuzz target: 10 million inputs (or the count given) at the lowest priority,
# with the input length run.sh uses, on a corpus folder of its own that later runs continue.
# Needs the fuzz build and its seeds: run tests/fuzz/run.sh once first.
#
#   tests/fuzz/long_run.sh <target> [runs]      e.g. tests/fuzz/long_run.sh dbase
#
# Writes build-fuzz/long/<target>.log and prints one line: the executions, the seconds and
# whether it ended without a fault. Ends non-zero on a fault; the input is kept in
# build-fuzz/fuzz-artifacts/. Do not stop the process with `kill -STOP`: the time it stands
# still counts for the input at hand and ends the run with a timeout.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$here/../.." && pwd)/build-fuzz
# shellcheck source=limits.sh
source "$here/limits.sh"

target=${1:-}
runs=${2:-10000000}
if [ -z "$target" ] || [[ ! " ${fuzz_targets[*]} " == *" $target "* ]]; then
  echo "usage: long_run.sh <target> [runs]; targets: ${fuzz_targets[*]}" >&2
  exit 64
fi
binary=$build/bin/fuzz_$target
if [ ! -x "$binary" ] || [ ! -d "$build/fuzz-seeds/$target" ]; then
  echo "long_run: $binary or its seeds are missing; run tests/fuzz/run.sh first" >&2
  exit 1
fi
mkdir -p "$build/long/corpus-$target" "$build/fuzz-artifacts"
# Where the kernel groups processes by session for the scheduler, `nice` alone only ranks the
# run within its own session; the group's own priority makes it yield to other sessions too.
echo 19 2>/dev/null >/proc/self/autogroup || true
log=$build/long/$target.log
start=$(date +%s)
status=0
nice -n 19 "$binary" -runs="$runs" -max_len="${max_len[$target]:-4096}" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target-" \
  "$build/long/corpus-$target" "$build/fuzz-seeds/$target" >"$log" 2>&1 || status=$?
seconds=$(($(date +%s) - start))
done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
if [ "$status" -eq 0 ]; then
  echo "fuzz_$target: ${done_runs:-?} executions in $seconds s, no fault"
else
  echo "fuzz_$target: FAULT after $seconds s (log: $log)" >&2
  grep -E '^(==[0-9]+==ERROR|SUMMARY|talix fuzz:|.*runtime error)' "$log" | head -5 >&2 || true
  exit 1
fi
