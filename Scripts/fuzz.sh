#!/usr/bin/env bash
# Fuzzes the library under ASan and UBSan, and fails if that finds anything.
#
#   Scripts/fuzz.sh [SECONDS] [Stream|File|Ivs]   SECONDS in all (60), on JOBS cores (all)
#   Scripts/fuzz.sh --coverage                    the lines of each source file that the corpus reaches
#
# The corpus grows from run to run in build/fuzz/corpus. Findings are kept in build/fuzz/findings; to repeat one:
#   build/fuzz/StreamFuzzer build/fuzz/findings/Stream-crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
source Scripts/packages.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

jobs=${JOBS:-$(nproc)}
root=$PWD
work=$root/build/fuzz
targets=(Stream File Ivs)
declare -A percent_of_time=([Stream]=50 [File]=48 [Ivs]=2)
export UBSAN_OPTIONS=print_stacktrace=1

build() {
    cmake --preset "$1" --log-level=WARNING >/dev/null
    cmake --build --preset "$1" --parallel "$jobs"
}

fuzz() {
    local target=$1 seconds=$2 logs=$work/logs/$1 status=0
    rm -rf "$logs"
    mkdir -p "$logs"
    echo "$target: $seconds s on $jobs cores"
    # Each worker writes fuzz-N.log where it is started.
    (cd "$logs" && "$work/${target}Fuzzer" -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" -timeout=2 \
        -malloc_limit_mb=128 -max_len=200000 -entropic_scale_per_exec_time=1 -dict="$root/Fuzz/Words.dict" \
        -artifact_prefix="$work/findings/$target-" "$work/corpus/$target" "$work/seeds/$target" &>all.log) || status=1
    grep -h '^#[0-9]*.DONE' "$logs"/fuzz-*.log || true
    sed --separate -n '/ERROR\|runtime error\|Assertion/,$p' "$logs"/fuzz-*.log |
        sed 's| build/fuzz/[^ ]*\.\./| |; / in fuzzer::/d'
    return $status
}

coverage() {
    local target profiles=build/coverage/profiles
    build coverage
    rm -rf $profiles
    for target in "${targets[@]}"; do
        LLVM_PROFILE_FILE=$profiles/$target.profraw "build/coverage/${target}Fuzzer" -runs=0 -verbosity=0 \
            "$work/corpus/$target" "$work/seeds/$target"
    done
    llvm-profdata merge -o $profiles/all.profdata $profiles/*.profraw
    # The file target links all that the stream target does.
    local data=(build/coverage/FileFuzzer -object=build/coverage/IvsFuzzer -instr-profile="$profiles/all.profdata"
        -ignore-filename-regex='Fuzz/|Platform/')
    llvm-cov show "${data[@]}" >build/coverage/lines.txt
    llvm-cov report "${data[@]}" | awk '$8 + 0 >= 10 { printf "%8s of %5d lines  %s\n", $10, $8, $1 }'
    echo "Line by line: build/coverage/lines.txt"
}

seconds=${1:-60}
if [[ ! $seconds =~ ^([0-9]+|--coverage)$ || ! ${2:-Ivs} =~ ^(Stream|File|Ivs)$ ]]; then
    echo "Usage: $0 [SECONDS] [Stream|File|Ivs], or $0 --coverage" >&2
    exit 2
fi

build fuzz
rm -rf "$work/seeds"
"$work/WriteSeeds" "$work/seeds"
mkdir -p "$work/findings" "${targets[@]/#/$work/corpus/}"

if [[ $seconds == --coverage ]]; then
    coverage
    exit
fi

if (($# > 1)); then
    targets=("$2")
    percent_of_time[$2]=100
fi
status=0
for target in "${targets[@]}"; do
    # libFuzzer takes 0 seconds for no limit.
    share=$((seconds * percent_of_time[$target] / 100))
    fuzz "$target" $((share > 0 ? share : 1)) || status=1
done
exit $status
