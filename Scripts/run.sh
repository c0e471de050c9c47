#!/usr/bin/env bash
# Builds the library and lists the frames of a file. Usage: Scripts/run.sh [--stream] [FILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/Scripts/packages.sh"
need_packages "${BUILD_PACKAGES[@]}"

(
    cd "$root"
    [[ -f build/release/build.ninja ]] || cmake --preset release -DVEXIL_BUILD_TESTS=OFF --log-level=WARNING
    cmake --build --preset release --target ListFrames
) >&2

[[ $# -gt 0 && $* != --stream ]] || set -- "$@" "$root/Examples/sample.kxav"
exec "$root/build/release/ListFrames" "$@"
