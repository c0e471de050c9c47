#!/usr/bin/env bash
# Prints the library's speed as ratios against their targets, each from the best of RUNS runs (9). It wants an idle
# machine, and 1.2 GB under build/bench for its media. Usage: Scripts/bench.sh [--benchmark_filter=^ts/]
set -euo pipefail
cd "$(dirname "$0")/.."
source Scripts/packages.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" libbenchmark-dev libavformat-dev pkgconf

cmake --preset bench --log-level=WARNING >/dev/null
cmake --build --preset bench --parallel "${JOBS:-$(nproc)}" >&2

media=$PWD/build/bench/media
times=60
mkdir -p "$media"

# Runs a command with the path to write as its last argument, unless the file is there already.
make_file() {
    local name=$1
    [[ ! -f $media/$name ]] || return 0
    echo "Making $name" >&2
    "${@:2}" "$media/unfinished-$name"
    mv "$media/unfinished-$name" "$media/$name"
}

ff() { ffmpeg -v error -xerror -nostdin -y "$@"; }

# ffmpeg writes no program stream map.
program_stream() {
    gst-launch-1.0 -q filesrc location="$media/long.ts" ! tsdemux name=in mpegpsmux name=out ! filesink location="$1" \
        in. ! queue ! h264parse ! out. in. ! queue ! aacparse ! out.
}

# Two seconds of 1080p H.264 at 8 Mbit/s with AAC. The noise keeps the encoder from needing less.
make_file clip.mp4 ff -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=2,noise=alls=12:allf=t,format=yuv420p \
    -f lavfi -i sine=sample_rate=48000:duration=2 -c:v libx264 -preset veryfast -bf 0 -g 50 \
    -b:v 8M -maxrate 8M -bufsize 2M -c:a aac
make_file clip.h264 ff -i "$media/clip.mp4" -c copy
make_file clip.aac ff -i "$media/clip.mp4" -c copy
make_file long.mp4 ff -stream_loop $((times - 1)) -i "$media/clip.mp4" -c copy
make_file long.flv ff -i "$media/long.mp4" -c copy
for format in h264 ts avi asf; do
    make_file long.$format ff -i "$media/long.mp4" -c copy -bsf:v h264_mp4toannexb
done
make_file long.ps program_stream
for format in kxav hik; do
    make_file long.$format build/bench/WritePrivate $format "$media/clip.h264" "$media/clip.aac" $times
done

build/bench/VexilBench "$media" --benchmark_repetitions="${RUNS:-9}" --benchmark_enable_random_interleaving "$@"
