#!/usr/bin/env bash
# The TALIX demo: builds what is missing, builds the demo database DEMO in out/demo (start
# statuses by STARTGEN, chains continued to a spring day by the stand-in of the simulation
# model), shows the nitrogen fertiliser prognosis of every demo field on the terminal with
# TLXPROG, and leaves the same report as the report file out/demo/DEMO.PXT. The simulated days
# of every field are in the print file out/demo/DEMO.MXT; RESGRAPH draws their mineral nitrogen
# (0-200 cm) as the chart out/demo/DEMO.png. Then it shows the variant study the build made:
# yields of six management variants ranked against the standard by TABULATE and RANKVAR. Last it
# compacts the catalog with PACKCAT and applies CATALOG.$$$ to the field table and the job file
# (catapply), as the menu shell did, and reports once more from the compacted catalog.
#
#   demo/run.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bin=build/bin
work=out/demo
programs=(dbftool startgen tlxsim tlxprog tabulate rankvar resgraph packcat catapply)

# Configure once; then an up-to-date build is a quick no-op and a stale one is brought up to date.
bash tools/install-deps.sh
if [ ! -f build/CMakeCache.txt ]; then
  echo "Building TALIX in build/ ..."
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTALIX_BUILD_TESTS=OFF >/dev/null
else
  # A build folder configured by an older checkout learns the programs added since.
  cmake -S . -B build >/dev/null
fi
cmake --build build -j"$(nproc)" --target "${programs[@]}" >/dev/null

bash demo/build-demo.sh "$work" "$bin"

# The menu shell writes job files with CR LF line ends; the demo's job file gets them too.
sed 's/\r*$/\r/' "$work/DEMO.PRO" >"$work/DEMO.PRO.new"
mv "$work/DEMO.PRO.new" "$work/DEMO.PRO"

echo
echo "TLXPROG DEMO.PRO  (nitrogen prognosis of every demo field, on the screen)"
# Standard input from /dev/null: the report streams as lines, without a wait after each field.
(cd "$work" && "$root/$bin/tlxprog" DEMO.PRO </dev/null)

(cd "$work" && "$root/$bin/tlxprog" DEMO.PRO DEMO.PXT </dev/null >/dev/null)
echo "The same report as a file (code page 437, CR LF): $root/$work/DEMO.PXT"

# RESGRAPH without menus: the mineral nitrogen of 0-200 cm (characteristic 16) of all six fields,
# in colour with a grid. Interactively: (cd out/demo && ../../build/bin/resgraph)
(cd "$work" && "$root/$bin/resgraph" --export DEMO.MXT --field 1,2,3,4,5,6 --value 16 --colour \
  --grid -o DEMO.png)
echo "The chart of the print file DEMO.MXT: $root/$work/DEMO.png"

echo
echo "Variant study (out/demo/VARIANT): 30 years of yield of each variant, value tables by"
echo "TABULATE, ranked against the standard N120 by RANKVAR. DOMINANZ: +n the variant dominates"
echo "the standard in degree n, -n it is dominated, 0 neither up to degree 3; SUMME: dt/ha."
"$bin/dbftool" dump "$work/VARIANT/stdmlst.dbf" |
  awk -F, '{ printf "  %-9s %-7s %-9s %-9s %-7s %s\n", $1, $2, $3, $4, $5, $6 }'
echo "Cumulative distributions for a chart (decimal comma): $root/$work/VARIANT/stdmlst.grr"
echo
echo "PACKCAT S__DEMO, then catapply: the field table and DEMO.PRO follow the compacted catalog"
(cd "$work" && "$root/$bin/packcat" S__DEMO </dev/null >/dev/null)
(cd "$work" && "$root/$bin/catapply" DB=DEMO JOB=DEMO.PRO)
(cd "$work" && "$root/$bin/tlxprog" DEMO.PRO DEMO2.PXT </dev/null >/dev/null)
if cmp -s "$work/DEMO.PXT" "$work/DEMO2.PXT"; then
  echo "The report from the compacted catalog is the same: $root/$work/DEMO2.PXT"
else
  echo "The report from the compacted catalog differs: $root/$work/DEMO2.PXT" >&2
  exit 1
fi
