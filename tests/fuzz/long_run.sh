#!/usr/bin/env bash
# A long run of one fuzz target: 10 million inputs (or the count given) at the lowest priority,
# with the input length run.sh uses, on a corpus folder of its own that later runs continue.
# Needs the fuzz build and its seeds: run tests/fuzz/run.sh once first.
#
#   tests/fuzz/long_run.sh <target> [runs] [processes]   e.g. tests/fuzz/long_run.sh dbase
#
# With more than one process (one per free core), the runs are shared out among them; they
# work on the same corpus, so each one takes up the inputs the others found.
#
# Writes build-fuzz/long/<target>.log (<target>-<n>.log per process) and prints one line: the
# executions of all processes together, the seconds and whether it ended without a fault. Ends
# non-zero on a fault; the input is kept in build-fuzz/fuzz-artifacts/. Do not stop a process
# with `kill -STOP`: the time it stands still counts for the input at hand and ends the run with
# a timeout.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$here/../.." && pwd)/build-fuzz
# shellcheck source=limits.sh
source "$here/limits.sh"

target=${1:-}
runs=${2:-10000000}
processes=${3:-1}
if [ -z "$target" ] || [[ ! " ${fuzz_targets[*]} " == *" $target "* ]] ||
  [[ ! "$runs" =~ ^[1-9][0-9]*$ ]] || [[ ! "$processes" =~ ^[1-9][0-9]*$ ]] ||
  [ "$processes" -gt "$runs" ]; then
  echo "usage: long_run.sh <target> [runs] [processes]; targets: ${fuzz_targets[*]}" >&2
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
start=$(date +%s)
declare -A log_of
for ((n = 1; n <= processes; n++)); do
  share=$((runs / processes + (n <= runs % processes ? 1 : 0)))
  if [ "$processes" -eq 1 ]; then log=$build/long/$target.log; else log=$build/long/$target-$n.log; fi
  nice -n 19 "$binary" -runs="$share" -max_len="${max_len[$target]:-4096}" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target-" \
    "$build/long/corpus-$target" "$build/fuzz-seeds/$target" >"$log" 2>&1 &
  log_of[$!]=$log
done
# A fault in one process stops the others, so the fault is reported at once and not after the
# others' hours (TERM: background jobs of a script ignore INT). A stopped process ends with 72
# (libFuzzer's interrupted run) or, stopped before its handler was in place, by the signal (143).
failed=()
for ((n = 0; n < processes; n++)); do
  status=0
  wait -n -p finished || status=$?
  stopped=false
  if [ "${#failed[@]}" -gt 0 ] && { [ "$status" -eq 72 ] || [ "$status" -eq 143 ]; }; then
    stopped=true
  fi
  if [ "$status" -ne 0 ] && ! $stopped; then
    failed+=("${log_of[$finished]}")
    kill -TERM "${!log_of[@]}" 2>/dev/null || true
  fi
done
seconds=$(($(date +%s) - start))
done_runs=0
for log in "${log_of[@]}"; do
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  done_runs=$((done_runs + ${units:-0}))
done
if [ "${#failed[@]}" -eq 0 ]; then
  echo "fuzz_$target: $done_runs executions in $seconds s, no fault"
else
  for log in "${failed[@]}"; do
    echo "fuzz_$target: FAULT after $seconds s (log: $log)" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|talix fuzz:|.*runtime error)' "$log" | head -5 >&2 || true
  done
  exit 1
fi
