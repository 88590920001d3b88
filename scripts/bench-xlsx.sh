#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Reads and writes generated .xlsx bills of materials through XlsxSource and
# XlsxSink, and reports rows per second and peak memory (maximum resident set
# size from /usr/bin/time -v) for each size, so that memory staying flat from
# 10,000 to 100,000 rows shows at a glance.
#
#   scripts/bench-xlsx.sh [XLSX_COPY] [ROWS...]
#
# XLSX_COPY defaults to build/tests/cli/xlsx_copy (a test build; the target
# xlsx_copy), ROWS to "10000 100000". The input workbooks are written by
# openpyxl (its streaming mode): nine columns per row, texts and numbers as in
# a bill of materials, a title row and a header. Each size is read alone
# ("read") and copied into a new workbook ("read+write"); each is run three
# times and the fastest run is reported, with its peak memory. The "batch"
# mode is the whole of what a user runs: skarvel-calc reading the workbook,
# computing every row and writing the results as a new workbook
# (`check IN --numbers -o OUT`); SKARVEL_CALC names the program (default
# build/cli/skarvel-calc).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(time python3-openpyxl)
. scripts/lib/packages.sh
ensure_packages "${packages[@]}"

bin=${1:-build/tests/cli/xlsx_copy}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000)
calc=${SKARVEL_CALC:-build/cli/skarvel-calc}
if [[ ! -x $calc ]]; then
    echo "bench-xlsx.sh: no executable at '$calc' (cmake --build build --target skarvel-calc)" >&2
    exit 2
fi
if [[ ! -x $bin ]]; then
    echo "bench-xlsx.sh: no executable at '$bin' (cmake --build build --target xlsx_copy)" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pin=()
if command -v taskset > /dev/null; then
    pin=(taskset -c 0)
fi

# Debian's interpreter, which has python3-openpyxl.
make_workbook() {
    /usr/bin/python3 - "$1" "$2" <<'PY'
import random, sys
import openpyxl
path, rows = sys.argv[1], int(sys.argv[2])
random.seed(20261216)
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("BOM")
ws.append(["Ball screws, line 4"])
ws.append(["Pos", "Part", "L [mm]", "D", "dp", "Ph", "Fa0 (N)", "Class", "Description"])
diameters = [12, 16, 20, 25, 32, 40, 50, 63]
leads = [4, 5, 6, 8, 10, 12, 16, 20]
for i in range(rows):
    d = random.choice(diameters)
    ph = random.choice(leads)
    ws.append([i + 1, f"BS-{d}-{ph:02d}", 200 + 50 * random.randrange(120), d,
               round(d + 0.5 + random.random() * 2, 2), ph, 100 + 10 * random.randrange(800),
               random.choice(["C3", "C5", "C7"]), f"ball screw {d}x{ph}, preloaded"])
wb.save(path)
PY
}

printf '%-8s %-11s %10s %12s %14s\n' rows mode seconds rows/s "peak RSS"
for rows in "${sizes[@]}"; do
    input=$work/bom-$rows.xlsx
    make_workbook "$input" "$rows"
    for mode in read read+write batch; do
        out=$work/out-$rows.xlsx
        case $mode in
        read) run=("$bin" "$input" - 2) ;;
        read+write) run=("$bin" "$input" "$out" 2) ;;
        batch) run=("$calc" check "$input" --numbers -o "$out") ;;
        esac
        best=
        best_rss=
        for _ in 1 2 3; do
            rm -f "$out"
            # skarvel-calc ends with 1 when some row failed, which is fine here;
            # anything else is not.
            status=0
            /usr/bin/time -v -o "$work/time" "${pin[@]}" "${run[@]}" > /dev/null 2> "$work/err" ||
                status=$?
            if [ "$status" -gt 1 ]; then
                echo "bench-xlsx.sh: ${run[*]} failed with exit status $status:" >&2
                head -n 5 "$work/err" >&2
                exit 1
            fi
            seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {
                n = split($2, p, ":"); s = 0
                for (i = 1; i <= n; i++) s = s * 60 + p[i]
                print s }' "$work/time")
            rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")
            if [[ -z $best ]] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
                best=$seconds
                best_rss=$rss
            fi
        done
        awk -v r="$rows" -v m="$mode" -v s="$best" -v k="$best_rss" 'BEGIN {
            printf "%-8d %-11s %10.2f %12.0f %11.1f MiB\n", r, m, s, (s > 0 ? (r + 2) / s : 0), k / 1024 }'
    done
done
