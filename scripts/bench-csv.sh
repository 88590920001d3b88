#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times `skarvel-calc --csv` on generated screws, pinned to one core.
#
#   scripts/bench-csv.sh [SKARVEL_CALC] [ROWS] [BASELINE]
#
# SKARVEL_CALC defaults to build/cli/skarvel-calc, ROWS to 1000000. The rows
# look like a bill of materials: usual lengths, diameters, leads and preloads,
# with about 1 % empty fields and 0.5 % texts that are not numbers. The target
# is under 3 s for 1,000,000 rows (about 3 us a row). Prints each of three
# runs and the best one.
#
# With BASELINE, another skarvel-calc (say, one built from an earlier commit)
# runs on the same input, its runs taking turns with those of SKARVEL_CALC so
# that both see the same load; the script then prints both best times, their
# ratio, and whether both wrote the same output.
set -euo pipefail

bin=${1:-build/cli/skarvel-calc}
rows=${2:-1000000}
baseline=${3:-}
for program in "$bin" ${baseline:+"$baseline"}; do
    if [[ ! -x $program ]]; then
        echo "bench-csv.sh: no executable at '$program' (build first, or pass its path)" >&2
        exit 2
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$work/screws.csv

awk -v rows="$rows" 'BEGIN {
    srand(20261215)
    split("12 16 20 25 32 40 50 63", diameters, " ")
    split("4 5 6 8 10 12 16 20", leads, " ")
    print "L,D,dp,Ph,Fa0"
    for (i = 0; i < rows; i++) {
        d = diameters[int(rand() * 8) + 1]
        f[1] = 200 + 50 * int(rand() * 120)               # L, up to 6150 mm
        f[2] = d                                          # D
        f[3] = sprintf("%.2f", d + 0.5 + rand() * 2)      # dp
        f[4] = leads[int(rand() * 8) + 1]                 # Ph
        f[5] = 100 + 10 * int(rand() * 800)               # Fa0
        r = rand()
        if (r < 0.010) f[int(rand() * 5) + 1] = ""
        else if (r < 0.015) f[int(rand() * 5) + 1] = "n/a"
        print f[1] "," f[2] "," f[3] "," f[4] "," f[5]
    }
}' > "$input"

pin=()
if command -v taskset > /dev/null; then
    pin=(taskset -c 0)
fi

echo "skarvel-calc --csv on $rows rows ($(du -h "$input" | cut -f1) of input), one core:"
TIMEFORMAT='%R %U %S'
# Best wall time and best user CPU time of each program; on a busy machine the
# CPU time is the steadier of the two.
declare -A best=() best_user=()
# Runs program $2 (labelled $1) once; its output goes to $work/$1.csv.
run() {
    local label=$1 program=$2 run=$3 status=0 real user sys
    { time "${pin[@]}" "$program" --csv "$input" > "$work/$label.csv" 2> "$work/$label.err"; } \
        2> "$work/time" || status=$?
    if [[ $status -ne 0 && $status -ne 1 ]]; then
        echo "bench-csv.sh: $program failed with status $status:" >&2
        cat "$work/$label.err" "$work/time" >&2
        exit 1
    fi
    read -r real user sys < <(tail -n 1 "$work/time")
    printf '  %-8s run %d: %.2f s wall (%.2f s user, %.2f s sys)\n' "$label" "$run" "$real" "$user" "$sys"
    if [[ -z ${best[$label]:-} ]] || awk -v a="$real" -v b="${best[$label]}" 'BEGIN { exit !(a < b) }'; then
        best[$label]=$real
    fi
    if [[ -z ${best_user[$label]:-} ]] ||
        awk -v a="$user" -v b="${best_user[$label]}" 'BEGIN { exit !(a < b) }'; then
        best_user[$label]=$user
    fi
}
for run in 1 2 3; do
    if [[ -n $baseline ]]; then
        run baseline "$baseline" "$run"
    fi
    run tested "$bin" "$run"
done

written=$(($(wc -l < "$work/tested.csv") - 1))
if [[ $written -ne $rows ]]; then
    echo "bench-csv.sh: $written result rows for $rows input rows" >&2
    exit 1
fi
failed=$(awk -F, 'NR > 1 && $NF != "" { n++ } END { print n + 0 }' "$work/tested.csv")
awk -v s="${best[tested]}" -v n="$rows" -v f="$failed" 'BEGIN {
    printf "best: %.2f s, %.2f us a row (%d rows with an error); target: under 3 s\n", s, s * 1e6 / n, f
}'
if [[ -n $baseline ]]; then
    awk -v s="${best[baseline]}" -v t="${best[tested]}" \
        -v su="${best_user[baseline]}" -v tu="${best_user[tested]}" 'BEGIN {
        printf "baseline best: %.2f s; tested / baseline: %.3f\n", s, t / s
        printf "best user CPU: tested %.2f s, baseline %.2f s; tested / baseline: %.3f\n", tu, su, tu / su
    }'
    if cmp -s "$work/baseline.csv" "$work/tested.csv"; then
        echo "both wrote the same output"
    else
        echo "the outputs differ"
    fi
fi
