#!/usr/bin/env bash
# Prints the library's speed as ratios against their targets, each from the best of RUNS runs (9), on three sets of
# media, and then for each target the worst and the best set. It wants an idle machine, and 2.7 GB under build/bench
# for its media, which is made once. Usage: Scripts/bench.sh [--benchmark_filter=^ts/]
set -euo pipefail
cd "$(dirname "$0")/.."
source Scripts/packages.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" libbenchmark-dev libavformat-dev pkgconf

cmake --preset bench --log-level=WARNING >/dev/null
cmake --build --preset bench --parallel "${JOBS:-$(nproc)}" >&2

media=$PWD/build/bench/media
# Every file at least this long; the raw H.264 file, the smallest of a set, sets the number of loops.
least_bytes=100000000
mkdir -p "$media"
# Files at the top belong to no set.
rm -f "$media"/clip.* "$media"/long.*

ff() { ffmpeg -v error -xerror -nostdin -y "$@"; }

# Runs a command with the path to write as its last argument, unless the file is there already in the set's folder.
make_file() {
    local name=$1
    [[ ! -f $dir/$name ]] || return 0
    echo "Making $(basename "$dir")/$name" >&2
    "${@:2}" "$dir/unfinished-$name"
    mv "$dir/unfinished-$name" "$dir/$name"
}

# ffmpeg writes no program stream map.
program_stream() {
    gst-launch-1.0 -q filesrc location="$dir/long.ts" ! tsdemux name=in mpegpsmux name=out ! filesink location="$1" \
        in. ! queue ! h264parse ! out. in. ! queue ! aacparse ! out.
}

# The video's bit rate in Mbit/s, as ffprobe reports it.
video_rate() {
    ffprobe -v error -select_streams v:0 -show_entries stream=bit_rate -of csv=p=0 "$1" |
        awk '{ printf "%.2f", $1 / 1e6 }'
}

# Makes set NAME, whose clip has a video rate from LEAST to MOST Mbit/s, from two seconds of 1080p H.264 encoded with
# the options that follow, and stereo AAC. The noise keeps the encoder from needing less. The sound stops short of the
# pictures, so that its timestamps keep rising where the clip is looped.
make_set() {
    local name=$1 least=$2 most=$3 options=("${@:4}")
    local clip=(ff -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=2,noise=alls=12:allf=t,format=yuv420p"
        -f lavfi -i sine=sample_rate=48000:duration=1.9 -c:v libx264 -g 50 "${options[@]}" -c:a aac -ac 2)
    dir=$media/$name
    # A set made another way is made anew.
    if [[ -f $dir/made-by && $(<"$dir/made-by") != "${clip[*]}" ]]; then
        rm -rf "$dir"
    fi
    mkdir -p "$dir"
    echo "${clip[*]}" >"$dir/made-by"

    make_file clip.mp4 "${clip[@]}"
    local rate
    rate=$(video_rate "$dir/clip.mp4")
    if ! awk -v rate="$rate" -v least="$least" -v most="$most" 'BEGIN { exit !(rate >= least && rate <= most) }'; then
        echo "The video of set $name has $rate Mbit/s, not $least to $most: change its options" >&2
        return 1
    fi
    echo "Set $name: 1080p25 H.264 at $rate Mbit/s (${options[*]}), stereo AAC"

    make_file clip.h264 ff -i "$dir/clip.mp4" -c copy
    make_file clip.aac ff -i "$dir/clip.mp4" -c copy
    local times=$((least_bytes / $(stat -c %s "$dir/clip.h264") + 1))
    make_file long.mp4 ff -stream_loop $((times - 1)) -i "$dir/clip.mp4" -c copy
    make_file long.flv ff -i "$dir/long.mp4" -c copy
    local format
    for format in h264 ts avi asf; do
        make_file long.$format ff -i "$dir/long.mp4" -c copy -bsf:v h264_mp4toannexb
    done
    make_file long.ps program_stream
    for format in kxav hik; do
        make_file long.$format build/bench/WritePrivate $format "$dir/clip.h264" "$dir/clip.aac" $times
    done
}

make_set 8M 6 9 -preset veryfast -bf 0 -b:v 8M -maxrate 8M -bufsize 2M
# No rate cap. The rate sits near a cliff of the noise, which x264's number of threads moves: the number is fixed.
make_set 13M 12 16 -preset ultrafast -threads 4 -bf 0 -x264-params slices=1 -crf 28.24
# Two B frames between all references. Only a large buffer lets the rate reach the cap on so short a clip.
make_set 2M-B 1.5 2.5 -preset veryfast -bf 2 -x264-params b-adapt=0:scenecut=0 -b:v 2M -maxrate 2M -bufsize 8M

# A file that ffmpeg wrote in small pieces sits in the page cache in small pages, which a read copies out up to half
# again as slowly as the pages that reading ahead makes. Every file is dropped from the cache and read once, so that
# all of them are warm the same way, whichever program wrote them.
for file in "$media"/*/long.*; do
    dd if="$file" iflag=nocache count=0 status=none
    cat "$file" >/dev/null
done

build/bench/VexilBench "$media/8M" "$media/13M" "$media/2M-B" --benchmark_repetitions="${RUNS:-9}" \
    --benchmark_enable_random_interleaving "$@"
