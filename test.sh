#!/usr/bin/env bash
# Installs what is missing, builds TALIX and runs the whole test suite.
#   ./test.sh              warnings as errors, build folder build-test/
#   ./test.sh --sanitize   address and undefined-behaviour sanitizers, build folder build-asan/
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh
dir=build-test
flags=(-DTALIX_WERROR=ON -DTALIX_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  flags=(-DTALIX_WERROR=ON -DTALIX_SANITIZE=ON -DTALIX_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --timeout 300
