#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the fuzzers and the benchmarks need.
# Idempotent and non-interactive; run as root on a fresh Debian 12 machine.
set -euo pipefail

packages=(
    # toolchain
    g++ cmake ninja-build ccache pkg-config python3 git bison
    # tests, benchmarks, fuzzing
    libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev lld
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
    libqrencode-dev libcpp-httplib-dev libpugixml-dev
    libopenal-dev libbullet-dev
    # benchmark baselines
    libtbb-dev libglm-dev libmeshoptimizer-dev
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
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
