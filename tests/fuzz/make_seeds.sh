#!/usr/bin/env bash
# Builds the seed corpus of every fuzz target from the project's own data: the demo database
# (demo/build-demo.sh with the programs and tools of a build), small catalogs from catgen, the
# weather test fixtures, and a few hand-written lines for the formats no tool writes (colour
# file, numbers, DOS names).
#
#   tests/fuzz/make_seeds.sh <bin folder> <corpus folder>
#
# The corpus folder gets one subfolder per target (dbase, catalog, jobfile, ...); it is emptied
# first.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <bin folder> <corpus folder>" >&2; exit 2; }
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
corpus=$2
rm -rf "$corpus"
mkdir -p "$corpus"
corpus=$(cd "$corpus" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in dbase catalog jobfile colours numtext dospath printfile result parameters variant_list; do
  mkdir -p "$corpus/$t"
done

SOURCE_DATE_EPOCH=1704067200 "$source_dir/demo/build-demo.sh" "$work/demo" "$bin" >/dev/null
demo=$work/demo

# Print and result files are cut to their first lines: seeds stay small, the fuzzer fast.
head -c 12000 "$demo/DEMO.MXT" >"$corpus/printfile/DEMO.MXT"
for res in "$demo"/VARIANT/*.res; do
  head -n 12 "$res" >"$corpus/result/$(basename "$res")"
done
cp "$demo/DEMO.PRO" "$corpus/jobfile/"
printf 'S1 PROF1 DEMO 3 1.5 0.5 0.2 Name 30\r\nS2 PROF2 DEMO 4 1 0 0 Feld 0\r\n' \
  >"$corpus/jobfile/CRLF.PRO"

# Tables: the small demo tables whole (a few kilobytes each).
for t in "$demo"/SYSDAT/*.* "$demo"/FDADEMO.DBF "$demo"/VARIANT/*.dbf; do
  [ "$(stat -c %s "$t")" -le 8192 ] && cp "$t" "$corpus/dbase/$(basename "$t")"
done

# Catalogs: a few short chains, an interleaved mix, and the first statuses of the demo catalog.
"$bin/catgen" "$corpus/catalog/chains.stc" ___10:3 ___20:2 12-3:1 >/dev/null
"$bin/catgen" "$corpus/catalog/mix.stc" N=8 M=3 SEED=7 >/dev/null
head -c $((885 * 8)) "$demo/S__DEMO.stc" >"$corpus/catalog/demo.stc"

# The variant list the target runs beside its value tables STD, V1 and V2; the variant LIST is
# the list itself read as a value table.
"$bin/dbftool" create --date=20240101 "$corpus/variant_list/LIST.dbf" \
  "VARIANTE,C,8;STATUS,C,1;DOMINANZ,C,2;SUMME,N,10,2;GRAFIK,C,1;WERT,N,8,2" \
  <(printf 'VARIANTE,STATUS,DOMINANZ,SUMME,GRAFIK,WERT\nSTD,S,,,T,10\nV1,B,,,T,20\nV2,B,,,,30\nLIST,B,,,T,40\n') >/dev/null

cp "$source_dir"/tests/programs/weather/fixtures/*.per "$corpus/parameters/"

printf '0\n7\n15\n2\n10\n14\n1\n14\n1\n15\n2\n12\n4\n9\n11\n3\n6\n14\n' >"$corpus/colours/TLXCOLOR.CFG"
printf '1\r\n2\r\n' >"$corpus/colours/short.cfg"

i=0
for n in '  12.50' '-0.04' '1.5E+03' '+7' '  123456789' '2.675' '1e-5' '.5'; do
  i=$((i + 1))
  printf '\x43%s' "$n" >"$corpus/numtext/n$i"
done

i=0
for n in 'C:\DATEN\SYSDAT\TLXAPARM.DBF' 'daten\fdademo.dbf' 'DATEN2\SUB\' '..\DATEN\\SYSDAT' \
  'mixed\job.pro' 'NEU\DATEI.TXT' 'c:daten2\S__DEMO.STC'; do
  i=$((i + 1))
  printf '%s' "$n" >"$corpus/dospath/p$i"
done
