#!/usr/bin/env bash
# Runs clang-tidy on the library, or on the given source files, on JOBS cores (all). Usage: Scripts/tidy.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
source Scripts/packages.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" clang-tidy

# The fuzz preset is the one whose compile commands are clang's.
cmake --preset fuzz --log-level=WARNING >/dev/null
(($#)) || set -- Platform Src Examples
find "$@" \( -name '*.cpp' -o -name '*.c' \) -print0 |
    xargs -0 -P "${JOBS:-$(nproc)}" -n 1 clang-tidy -p build/fuzz --quiet 2> >(grep -v ' generated\.$' >&2)
