#!/usr/bin/env bash
# Builds the demo database DEMO in a target folder from the text files beside this script:
# the SYSDAT parameter and soil tables and FDADEMO.DBF (with the table tool), a start status for
# every field (STARTGEN), and the chains continued to the prognosis day (the simulation
# stand-in), with a prognosis job file DEMO.PRO naming the last status of every field and the
# print file DEMO.MXT of the simulated days. Then a variant study in VARIANT/: the variant list
# stdmlst.dbf, a result file per variant (the stand-in), the value tables of the yield (TABULATE)
# and the ranking against the standard variant with its plot file stdmlst.grr (RANKVAR).
#
#   demo/build-demo.sh <target folder> [<bin folder>]
#
# The bin folder holds the built programs (dbftool, startgen, tlxsim, tabulate, rankvar); default
# $TALIX_BIN, else build/bin of the source tree this script lies in (so it runs from any folder).
# Only the files this script makes are replaced; nothing else in the target is touched.
set -euo pipefail

usage_text="usage: $0 <target folder> [<bin folder>]  (bin default: \$TALIX_BIN or build/bin beside demo/)"
case "${1:-}" in -h | --help)
  echo "$usage_text"
  exit 0
  ;;
esac
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "$usage_text" >&2
  exit 64
fi

target=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=${2:-${TALIX_BIN:-$here/../build/bin}}
prognosis_day=20240315

for tool in dbftool startgen tlxsim tabulate rankvar; do
  if [ ! -x "$bin/$tool" ]; then
    echo "build-demo: $bin/$tool not found; build the project first or name the bin folder" >&2
    exit 1
  fi
done

bin=$(cd "$bin" && pwd)
mkdir -p "$target/SYSDAT"
target=$(cd "$target" && pwd)
# Fixed header dates, so that two builds give the same tables.
date_arg=--date=20240101

echo "Building the demo database DEMO in $target"
for table in TLXAPARM TLXPFLAN TLXOPSPA TLXAGCHM tlxprfl tlxhrzn; do
  name=$table.DBF
  case $table in tlx*) name=$table.dbf ;; esac
  "$bin/dbftool" create "$date_arg" "$target/SYSDAT/$name" \
    "$here/sysdat/$table.lay" "$here/sysdat/$table.csv" </dev/null
  echo "  SYSDAT/$name"
done
"$bin/dbftool" create "$date_arg" "$target/FDADEMO.DBF" "$here/FDADEMO.lay" "$here/FDADEMO.csv" \
  </dev/null
echo "  FDADEMO.DBF"

# A new catalog, job file and print file each time: the chains start afresh.
rm -f "$target/S__DEMO.stc" "$target/DEMO.PRO" "$target/DEMO.MXT"

fields=(___10 ___20 ___30 ___40 ___51 12-3)
echo "Start statuses (startgen):"
for f in "${fields[@]}"; do
  if ! "$bin/startgen" DB=DEMO "S=$f" "PTH=$target" </dev/null >/dev/null; then
    echo "build-demo: startgen failed for field $f" >&2
    exit 1
  fi
  echo "  $f"
done

echo "Chains continued to $prognosis_day (tlxsim, the stand-in for the simulation model):"
for f in "${fields[@]}"; do
  printf '  '
  "$bin/tlxsim" DB=DEMO "S=$f" "PTH=$target" "BIS=$prognosis_day" "JOB=$target/DEMO.PRO" \
    "MXT=$target/DEMO.MXT" </dev/null
done
echo "Prognosis job file: $target/DEMO.PRO"
echo "Print file of the simulated days (for RESGRAPH): $target/DEMO.MXT"

# The variant study: the yields of 30 years of six variants of N fertiliser and irrigation,
# ranked against the standard N120 by stochastic dominance in classes of 5 dt/ha.
study=$target/VARIANT
mkdir -p "$study"
rm -f "$study/stdmlst.grr" "$study/stdmlst.bak"
"$bin/dbftool" create "$date_arg" "$study/stdmlst.dbf" "$here/stdmlst.lay" "$here/stdmlst.csv" \
  </dev/null
echo "Variant study in VARIANT/ (variant list stdmlst.dbf):"
printf '  '
"$bin/tlxsim" RES=stdmlst "PTH=$study" </dev/null
(cd "$study" && "$bin/tabulate" Ertrag </dev/null)
echo "  value tables of the yield (tabulate Ertrag)"
(cd "$study" && "$bin/rankvar" D=stdmlst F=WERT K=5 </dev/null)
echo "  ranked against the standard (rankvar D=stdmlst F=WERT K=5): DOMINANZ and SUMME in"
echo "  stdmlst.dbf, distributions in stdmlst.grr"
echo "Done: data path $target (catalog S__DEMO.stc, field table FDADEMO.DBF, SYSDAT/)"
