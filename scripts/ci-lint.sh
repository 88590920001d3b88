#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cheap checks that catch slips before anything is built, run in this order
# so the quickest fails first; the first check that finds something fails the
# script:
#   1. clang-format (.clang-format): every tracked C and C++ file is formatted
#      as clang-format 14 (Debian 12's) formats it;
#   2. shellcheck (.shellcheckrc): .ci/run and every tracked shell script;
#   3. clang-tidy (.clang-tidy): the C and C++ files that differ from the base
#      commit, with the compile commands of a configured build (nothing of it
#      is compiled; only the Qt meta-object files those sources include are
#      generated). Files of other backends (win32, web) and of the fuzzing
#      build are not in that build and are skipped with a note.
# Each check prints a one-line summary.
#   SKARVEL_LINT_BASE   the base commit for clang-tidy (default: the merge-base
#                       with origin/main when that exists, else HEAD~1; no
#                       files on a commit without a parent)
#   SKARVEL_LINT_DIR    build directory of the compile commands (default build-lint)
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/lib/packages.sh
. scripts/lib/steps.sh

# Pinned to version 14: another clang-format formats some constructs
# differently and would fail files that are formatted.
ensure_packages git shellcheck clang-format-14 clang-tidy-14

root=$(pwd -P)
work=$(mktemp -d)
summary=()
finish() {
    rm -rf "$work"
    step "lint summary"
    printf '%s\n' "${summary[@]}"
}
trap finish EXIT

# check TEXT: starts a check, its step line and the clock of its summary line.
check() {
    step "$1"
    check_start=$SECONDS
}
# passed TEXT: ends the check with TEXT (and its time) as its summary line.
passed() {
    summary+=("$1 ($((SECONDS - check_start)) s)")
}
# lint_fail TEXT: ends the check and the script with TEXT as the summary line
# and the error.
lint_fail() {
    passed "$1"
    fail "$1"
}

cxx_patterns=('*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp')

# --- 1. formatting ---------------------------------------------------------
check "clang-format"
mapfile -d '' cxx_files < <(git ls-files -z -- "${cxx_patterns[@]}")
format_log="$work/clang-format.log"
if ! clang-format-14 --dry-run -Werror "${cxx_files[@]}" 2>"$format_log"; then
    head -n 40 "$format_log"
    mapfile -t unformatted < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' \
        "$format_log" | sort -u)
    [ ${#unformatted[@]} -gt 0 ] || unformatted=("(see above)")
    printf 'not formatted: %s\n' "${unformatted[@]}"
    echo "Format them with: clang-format-14 -i ${unformatted[*]}"
    lint_fail "clang-format: ${#unformatted[@]} of ${#cxx_files[@]} files not formatted"
fi
passed "clang-format: ${#cxx_files[@]} files formatted"

# --- 2. shell scripts ------------------------------------------------------
check "shellcheck"
mapfile -t shell_files < <(
    echo .ci/run
    git ls-files -- '*.sh'
)
# Two at a time: following the sourced libraries makes each file take a while.
shellcheck_log="$work/shellcheck.log"
if ! printf '%s\n' "${shell_files[@]}" |
    xargs -d '\n' -n 4 -P 2 shellcheck -f gcc >"$shellcheck_log" 2>&1; then
    sort -t: -k1,1 -k2,2n "$shellcheck_log"
    findings=$(grep -c ': \(error\|warning\|note\|style\): ' "$shellcheck_log" || true)
    flagged=$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: .*/\1/p' "$shellcheck_log" | sort -u | wc -l)
    echo "shellcheck FILE shows each finding in its line; .shellcheckrc says which rules are off and why."
    lint_fail "shellcheck: $findings findings in $flagged of ${#shell_files[@]} scripts"
fi
passed "shellcheck: ${#shell_files[@]} scripts clean"

# --- 3. clang-tidy on the changed files ------------------------------------
check "clang-tidy"
# The base: SKARVEL_LINT_BASE; else where HEAD's history left origin/main,
# unless that is HEAD itself (a run on main, which would leave nothing to
# check) or there is no such commit (a shallow clone); else HEAD's parent.
if [ -n "${SKARVEL_LINT_BASE:-}" ]; then
    base=$(git rev-parse --verify -q "${SKARVEL_LINT_BASE}^{commit}") ||
        lint_fail "clang-tidy: SKARVEL_LINT_BASE=${SKARVEL_LINT_BASE} is no commit"
    base_name="SKARVEL_LINT_BASE ${SKARVEL_LINT_BASE}"
elif git rev-parse --verify -q origin/main >/dev/null &&
    base=$(git merge-base origin/main HEAD 2>/dev/null) &&
    [ "$base" != "$(git rev-parse HEAD)" ]; then
    base_name="the merge-base with origin/main"
elif base=$(git rev-parse --verify -q 'HEAD~1^{commit}'); then
    base_name="HEAD~1"
else
    base=""
    base_name="no parent commit"
fi
changed=()
if [ -n "$base" ]; then
    # Against the work tree: in CI that is HEAD; on a developer's machine it
    # takes in the edits not committed yet.
    mapfile -t changed < <(git diff --name-only --diff-filter=d "$base" -- "${cxx_patterns[@]}")
fi
echo "base: $base_name${base:+ (${base:0:12})}; ${#changed[@]} changed C/C++ files"
if [ ${#changed[@]} -eq 0 ]; then
    passed "clang-tidy: no changed C/C++ files against $base_name"
    exit 0
fi

build_dir=$(realpath -m "${SKARVEL_LINT_DIR:-build-lint}")
# Warnings are clang-tidy's here, not the compiler's: without -Werror a
# warning clang has and GCC has not does not turn into an error.
configure() {
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DSKARVEL_WERROR=OFF -DSKARVEL_BUILD_GUI=ON -DSKARVEL_BUILD_TESTS=ON \
        -DSKARVEL_BUILD_BENCHMARKS=ON -DSKARVEL_BUILD_CLI=ON >"$work/configure.log" 2>&1
}
# The build configures only with the project's packages (Qt, GoogleTest, the
# workbook libraries...); scripts/install-deps.sh runs only when it does not,
# so a machine that has them does not wait for the check of every package.
if ! configure; then
    echo "The build in $build_dir does not configure; installing the project's packages first."
    bash scripts/install-deps.sh
    configure || {
        tail -n 30 "$work/configure.log"
        lint_fail "clang-tidy: the build in $build_dir does not configure (its output's end above)"
    }
fi
mapfile -t database < <(sed -n 's/^  "file": "\(.*\)",\{0,1\}$/\1/p' "$build_dir/compile_commands.json")
declare -A in_database=() database_dirs=()
for file in "${database[@]}"; do
    in_database[$file]=1
    database_dirs[${file%/*}]=1
done

# A source is checked when the build compiles it. A header is checked on its
# own, with the flags of a source in its folder (clang-tidy takes them from
# the nearest entry); a folder without one belongs to another backend or to
# the fuzzing build.
tidy_files=()
for file in "${changed[@]}"; do
    case "$file" in
    */*.h | */*.hh | */*.hpp) known=${database_dirs[$root/${file%/*}]:-} ;;
    *.h | *.hh | *.hpp) known=${database_dirs[$root]:-} ;;
    *) known=${in_database[$root/$file]:-} ;;
    esac
    if [ -n "$known" ]; then
        tidy_files+=("$file")
    else
        echo "skipped (not in this build's compile commands): $file"
    fi
done

# Sources that include their own moc output ("name.moc") need it generated:
# the target's AUTOMOC step run alone (the command its <target>_autogen rule
# runs), since building <target>_autogen would first build every library the
# target links.
mapfile -t autogen_infos < <(find "$build_dir" -path '*/CMakeFiles/*_autogen.dir/AutogenInfo.json')
declare -A autogen=()
for file in "${tidy_files[@]}"; do
    grep -q '^#include ".*\.moc"' "$file" || continue
    for info in "${autogen_infos[@]}"; do
        if grep -qF "\"$root/$file\"" "$info"; then autogen[$info]=1; fi
    done
done
for info in "${!autogen[@]}"; do
    (cd "${info%/CMakeFiles/*}" && cmake -E cmake_autogen "$info" RelWithDebInfo) ||
        lint_fail "clang-tidy: the moc step of ${info#"$build_dir"/} failed"
done

if [ ${#tidy_files[@]} -eq 0 ]; then
    passed "clang-tidy: ${#changed[@]} changed files, none in this build (skipped)"
    exit 0
fi
echo "checking ${#tidy_files[@]} files, two at a time"
tidy_logs="$work/clang-tidy"
mkdir "$tidy_logs"
# One log a file, kept only when clang-tidy finds something, so findings of
# the two parallel runs are not interleaved.
tidy_one() {
    local file=$1 log
    log="$tidy_logs/${file//\//_}.log"
    if clang-tidy-14 -p "$build_dir" --quiet --warnings-as-errors='*' "$file" >"$log" 2>&1; then
        rm -f "$log"
    else
        return 1
    fi
}
export -f tidy_one
export build_dir tidy_logs
# shellcheck disable=SC2016 # "$1" is the file xargs hands to the inner bash
if ! printf '%s\0' "${tidy_files[@]}" | xargs -0 -n 1 -P 2 bash -c 'tidy_one "$1"' tidy_one; then
    failed=0
    for log in "$tidy_logs"/*.log; do
        grep -vE '^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$' "$log" || true
        failed=$((failed + 1))
    done
    lint_fail "clang-tidy: findings in $failed of ${#tidy_files[@]} changed files"
fi
passed "clang-tidy: ${#tidy_files[@]} changed files clean against $base_name"
