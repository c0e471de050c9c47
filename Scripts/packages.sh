# Sourced by the other scripts: what the project needs from the system, by Debian's package names.

BUILD_PACKAGES=(g++ cmake ninja-build libssl-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev ffmpeg gstreamer1.0-tools gstreamer1.0-plugins-base
    gstreamer1.0-plugins-good gstreamer1.0-plugins-bad)
FUZZ_PACKAGES=(clang libclang-rt-dev llvm)

# Installs those of the named packages that are missing. Where it cannot, it names them.
need_packages() {
    if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
        echo "Not a Debian system: make sure that its counterparts of these are installed: $*" >&2
        return 0
    fi

    local package missing=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    local as_root=()
    if ((EUID != 0)); then
        command -v sudo >/dev/null || { echo "Install these packages first: ${missing[*]}" >&2; return 1; }
        as_root=(sudo)
    fi
    echo "Installing ${missing[*]}" >&2
    "${as_root[@]}" apt-get update -qq >&2
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}
