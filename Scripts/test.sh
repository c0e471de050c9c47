#!/usr/bin/env bash
# Builds and runs the tests. Usage: Scripts/test.sh [release|asan|tsan] [ctest options]
set -euo pipefail
cd "$(dirname "$0")/.."
source Scripts/packages.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

preset=${1:-release}
cmake --preset "$preset" -DVEXIL_BUILD_TESTS=ON --log-level=WARNING
cmake --build --preset "$preset"
ctest --preset "$preset" --parallel "$(nproc)" "${@:2}"
