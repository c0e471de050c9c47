#!/usr/bin/env bash
# Formats the sources in place; with --check, only reports what it would change.
set -euo pipefail
cd "$(dirname "$0")/.."
source Scripts/packages.sh
need_packages clang-format

mode=(-i)
[[ ${1:-} == --check ]] && mode=(--dry-run --Werror)
find . -path ./build -prune -o -type f \( -name '*.h' -o -name '*.c' -o -name '*.cpp' \) -print0 |
    xargs -0 -P "$(nproc)" -n 32 clang-format "${mode[@]}"
