#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
#   tools/install-deps.sh          the build, the tests and the demo
#   tools/install-deps.sh --fuzz   also clang with libFuzzer, for tests/fuzz/run.sh
set -euo pipefail
packages=(cmake g++ make pkg-config libncurses-dev libgtest-dev libshp-dev libcairo2-dev fonts-dejavu-core gnuplot-nox tmux locales)
[ "${1:-}" = "--fuzz" ] && packages+=(clang libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "TALIX needs these Debian packages: ${missing[*]}" >&2
  echo "Install them as root: apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${missing[*]} ..."
export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null ||
  { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
