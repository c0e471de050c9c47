#!/usr/bin/env bash
# Installs the library under build/install, then builds and runs the examples against that tree alone: once through
# find_package and once through pkg-config.
set -euo pipefail
cd "$(dirname "$0")/.."
source Scripts/packages.sh
need_packages "${BUILD_PACKAGES[@]}" pkgconf

work=$PWD/build/install
sample=Examples/sample.kxav
rm -rf "$work"
[[ -f build/release/build.ninja ]] || cmake --preset release -DVEXIL_BUILD_TESTS=OFF --log-level=WARNING
cmake --build --preset release --target Vexil
cmake --install build/release --prefix "$work/prefix" >/dev/null

cmake -S Examples -B "$work/examples" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" --log-level=WARNING
cmake --build "$work/examples"
"$work/examples/ListFrames" $sample >"$work/frames.txt"
grep -q '^video' "$work/frames.txt"
"$work/examples/ComponentHost" $sample >/dev/null

PKG_CONFIG_PATH=$(dirname "$(find "$work/prefix" -name vexil.pc)")
export PKG_CONFIG_PATH
read -ra flags <<<"$(pkg-config --cflags --libs vexil)"
# The program does not name libFundo itself, so libVexil has to find it.
cc Examples/ListFrames.c -o "$work/ListFrames" -Wl,--as-needed,-rpath,"$(pkg-config --variable=libdir vexil)" "${flags[@]}"
"$work/ListFrames" $sample | cmp - "$work/frames.txt"
c++ -std=c++20 -fsyntax-only -x c++ "${flags[0]}" - <<<'#include <Fundo/Log.h>'
echo "The installed tree works."
