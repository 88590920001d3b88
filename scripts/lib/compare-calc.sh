# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the scripts that hold a skarvel-calc built for another machine
# against the x86 build (scripts/ci-arm64.sh, scripts/ci-wasm-calc.sh): both
# programs run on the same input with the same arguments, and their standard
# output, standard error and exit status must agree byte for byte.
#
#   compare_calc_begin <dir> <label> <command> <label> <command>
#                        the outputs go to <dir> (emptied); the first program
#                        is the reference. A command is one word: a program's
#                        path or a shell function that runs the program with
#                        its arguments
#   compare_calc <name> <input> [<argument>...]
#                        runs both programs with <input> as standard input;
#                        says ok or FAIL, and counts the failures
#   compare_calc_piped <name> <input> [<argument>...]
#                        the same with <input> coming through a pipe, which a
#                        program cannot seek in
#   compare_calc_screws <seed> <count>
#                        the common set: a default screw, a number that is
#                        none, every golden input (tests/cli/golden/*.in.csv)
#                        with --csv and with --csv --numbers, and <count>
#                        random realistic screws (scripts/lib/random_screws.py)
#                        both ways
#   compare_calc_end     fails when any comparison failed
#
# Needs: python3, diffutils; fail from scripts/lib/steps.sh.

compare_calc_begin() {
    compare_dir=$1
    compare_labels=("$2" "$4")
    compare_commands=("$3" "$5")
    compare_failures=0
    rm -rf "$compare_dir"
    mkdir -p "$compare_dir"
}

compare_calc() {
    local name=$1 input=$2
    shift 2
    local status=(0 0) out=() err=() i
    for i in 0 1; do
        out[i]="$compare_dir/$name.${compare_labels[i]}.out"
        err[i]="$compare_dir/$name.${compare_labels[i]}.err"
        if [ -n "${compare_piped:-}" ]; then
            "${compare_commands[i]}" "$@" < <(cat "$input") >"${out[i]}" 2>"${err[i]}" ||
                status[i]=$?
        else
            "${compare_commands[i]}" "$@" <"$input" >"${out[i]}" 2>"${err[i]}" || status[i]=$?
        fi
    done
    local lines
    lines=$(wc -l <"${out[0]}")
    if [ "${status[0]}" -ne "${status[1]}" ]; then
        echo "FAIL $name: exit status ${status[0]} on ${compare_labels[0]}," \
            "${status[1]} on ${compare_labels[1]}"
        compare_failures=$((compare_failures + 1))
    elif ! cmp -s "${out[0]}" "${out[1]}" || ! cmp -s "${err[0]}" "${err[1]}"; then
        echo "FAIL $name: output differs; ${compare_labels[0]} (<) against ${compare_labels[1]} (>):"
        diff "${out[0]}" "${out[1]}" | head -n 20 || true
        diff "${err[0]}" "${err[1]}" | head -n 10 || true
        compare_failures=$((compare_failures + 1))
    elif [ "$lines" -eq 0 ] && [ ! -s "${err[0]}" ]; then
        echo "FAIL $name: no output at all"
        compare_failures=$((compare_failures + 1))
    else
        echo "ok   $name (exit status ${status[0]}, $lines lines)"
    fi
}

compare_calc_piped() {
    compare_piped=1 compare_calc "$@"
}

compare_calc_screws() {
    local seed=$1 count=$2 input name golden_files=0
    : >"$compare_dir/empty"
    compare_calc default-screw "$compare_dir/empty" 1300 40 41.75 10 3000
    compare_calc not-a-number "$compare_dir/empty" 1300 40 4x 10 3000
    for input in tests/cli/golden/*.in.csv; do
        name=$(basename "$input" .in.csv)
        compare_calc "golden-$name" "$input" --csv
        compare_calc "golden-$name-numbers" "$input" --csv --numbers
        golden_files=$((golden_files + 1))
    done
    python3 scripts/lib/random_screws.py "$seed" "$count" >"$compare_dir/screws.csv"
    compare_calc random-screws "$compare_dir/screws.csv" --csv
    compare_calc random-screws-numbers "$compare_dir/screws.csv" --csv --numbers
    echo "$golden_files golden input files and $count random screws (seed $seed) compared"
}

compare_calc_end() {
    [ "$compare_failures" -eq 0 ] ||
        fail "$compare_failures comparison(s) of skarvel-calc failed"
    echo "${compare_labels[1]} and ${compare_labels[0]} output identical"
}
