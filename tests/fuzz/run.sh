#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz/ (clang, libFuzzer, address and undefined-behaviour
# sanitizers with float-cast checks) and runs every target briefly on its seed corpus. Ends
# non-zero when a target crashes, leaks, hangs or breaks one of its checks; the input that shows
# it is kept in build-fuzz/fuzz-artifacts/.
#
#   tests/fuzz/run.sh [seconds per target]      (default 6: about a minute for all)
set -euo pipefail
seconds=${1:-6}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build-fuzz
cd "$root"

# shellcheck source=limits.sh
source "$here/limits.sh"
targets=("${fuzz_targets[@]}")

bash tools/install-deps.sh --fuzz
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is missing (tools/install-deps.sh installs it)" >&2
  exit 1
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$build" -DTALIX_FUZZ=ON -DTALIX_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets dbftool catgen startgen tlxsim \
  tabulate rankvar >/dev/null

# The seeds are made again whenever the seed script is newer than them.
seeds=$build/fuzz-seeds
if [ ! -f "$seeds/.made" ] || [ "$here/make_seeds.sh" -nt "$seeds/.made" ]; then
  # The programs of the fuzz build are sanitized; a leak report must not stop the seeding.
  ASAN_OPTIONS=detect_leaks=0 "$here/make_seeds.sh" "$build/bin" "$seeds"
  touch "$seeds/.made"
fi

artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
failed=()
for t in "${targets[@]}"; do
  work=$build/fuzz-corpus/$t
  mkdir -p "$work"
  log=$build/fuzz-$t.log
  if "$build/bin/fuzz_$t" -max_total_time="$seconds" -max_len="${max_len[$t]:-4096}" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
    "$work" "$seeds/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$t: ${runs:-?} runs, no crash"
  else
    echo "fuzz_$t: FAILED (log: $log)" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|talix fuzz:|.*runtime error)' "$log" | head -5 >&2 || true
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} target(s) failed: ${failed[*]}; inputs in $artifacts" >&2
  exit 1
fi
