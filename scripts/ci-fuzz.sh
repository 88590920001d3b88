#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang 14 (build-fuzz), replays the committed
# corpora, then fuzzes each target for a bounded time. Any broken property,
# sanitizer report, hang or out-of-memory fails the script; the offending input
# is left in <build dir>/artifacts. Prints how many inputs each target ran.
#   SKARVEL_FUZZ_SECONDS   time per target (default 20)
#   SKARVEL_FUZZ_DIR       build directory (default build-fuzz)
#   SKARVEL_FUZZ_TARGETS   space-separated subset (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${SKARVEL_FUZZ_SECONDS:-20}"
build_dir="${SKARVEL_FUZZ_DIR:-build-fuzz}"
targets="${SKARVEL_FUZZ_TARGETS:-parse_number format_number csv_row}"

declare -A dictionary=([parse_number]=number [format_number]=number [csv_row]=csv)
declare -A max_len=([parse_number]=512 [format_number]=512 [csv_row]=4096)

CC="${CC:-clang-14}" CXX="${CXX:-clang++-14}" \
    cmake -S fuzz -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARVEL_FUZZ=ON \
    -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}"
cmake --build "$build_dir" -j"$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure

mkdir -p "$build_dir/artifacts"
summary=()
for target in $targets; do
    # New inputs go to the build directory; the committed seeds are only read.
    work="$build_dir/corpus/$target"
    mkdir -p "$work"
    log="$build_dir/fuzz_$target.log"
    echo "== fuzz_$target for ${seconds}s"
    if ! "$build_dir/fuzz_$target" "$work" "fuzz/corpus/$target" \
        -dict="fuzz/dict/${dictionary[$target]}.dict" \
        -max_len="${max_len[$target]}" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 \
        -artifact_prefix="$build_dir/artifacts/$target-" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz_$target FAILED; input saved under $build_dir/artifacts/" >&2
        exit 1
    fi
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    summary+=("fuzz_$target: ${runs:-?} inputs ran clean in ${seconds}s")
done
printf '%s\n' "${summary[@]}"
