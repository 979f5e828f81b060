#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the fuzzers and the benchmarks need.
# Idempotent and non-interactive. Run it as it stands, as root or as a user: a user's run raises
# itself with sudo for the installation (a root shell on a minimal Debian has no sudo, and
# needs none).
set -euo pipefail

packages=(
    # toolchain
    g++ cmake ninja-build ccache pkg-config python3 git bison
    # tests, benchmarks, fuzzing
    libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev lld
    # the check of every authored shader stage
    glslang-tools
    # engine dependencies
    libprotobuf-dev protobuf-compiler
    libfreetype-dev fonts-dejavu-core libfontconfig-dev fonts-wqy-microhei
    libpng-dev libjpeg62-turbo-dev zlib1g-dev
    liblz4-dev lzma-dev libarchive-dev
    libbox2d-dev libstb-dev libtess2-tulip-5.4
    rapidjson-dev libsparsehash-dev
    libimath-dev libzbar-dev libastcenc-dev
    libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
    libsdl2-dev xvfb xauth libopengl-dev
    libcurl4-openssl-dev libssl-dev
    libqrencode-dev libcpp-httplib-dev libpugixml-dev libpolyclipping-dev
    libopenal-dev libbullet-dev
    libmpg123-dev libvorbis-dev libopenmpt-dev libmp3lame-dev
    # benchmark baselines
    libtbb-dev libglm-dev libmeshoptimizer-dev libinih-dev robin-map-dev libpixman-1-dev libeigen3-dev
    libharfbuzz-dev libjemalloc-dev libboost-graph-dev libenet-dev libnoise-dev libnanoflann-dev libqhull-dev
    # the reference transform of the audio spectrum tests
    libfftw3-dev
    # patterns the game matches
    libre2-dev
    # portable vector kernels
    libsimde-dev
    # Unicode character classes of the text editor
    libicu-dev
    # web page text of the web view stand-in
    libxml2-dev
    # private network namespaces of the multiplayer tests (veths, addresses)
    iproute2
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all ${#packages[@]} packages present"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "setup: installing packages needs root, and sudo is not installed: run scripts/setup.sh as root" >&2
        exit 1
    fi
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
