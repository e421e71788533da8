#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzz targets (clang
# and its runtime libraries: libFuzzer and the sanitizers) and the benchmarks
# need.
# Does nothing when they are all present; needs root (or sudo) otherwise.
# --bench adds what only `make bench` uses: libunicorn-dev, the reference
# point of bench/board (CI's test run does not install it).
set -eu
pkgs=(cmake g++ make python3 libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
      binutils-m68k-linux-gnu gcc-m68k-linux-gnu srecord tmux clang-format gdb-multiarch clang libclang-rt-dev
      pkg-config libelf-dev libdw-dev lcov)
[ "${1:-}" = "--bench" ] && pkgs+=(libunicorn-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
