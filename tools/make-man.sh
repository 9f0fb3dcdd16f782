#!/usr/bin/env bash
# Writes the section-1 manual page of a built program from what it answers to --help, so the
# page and the program's own usage text never differ.
#
#   tools/make-man.sh <executable> <name> <output file>
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 <executable> <name> <output file>" >&2; exit 64; }
exe=$1 name=$2 out=$3
help=$("$exe" --help)
version=$("$exe" --version)
upper=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')
mkdir -p "$(dirname "$out")"
{
  printf '.TH %s 1 "" "%s" "TALIX"\n' "$upper" "$version"
  printf '.SH NAME\n%s \\- part of the TALIX soil nitrogen suite\n' "$name"
  printf '.SH SYNOPSIS\n.nf\n%s --help | --version\n.fi\n' "$name"
  printf '.SH DESCRIPTION\n.nf\n'
  # Backslashes and leading dots or quotes are escaped for roff.
  printf '%s\n' "$help" | sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
  printf '.fi\n.SH SEE ALSO\ntalix-files(5)\n'
} >"$out"
