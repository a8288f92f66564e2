#!/usr/bin/env bash
# ./build.sh play  installs what is missing, builds and runs the player
# ./build.sh test  installs what is missing, builds the normal and the sanitizer build, runs every test
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$root"
jobs="$(nproc 2>/dev/null || echo 2)"
# ccache keys on paths relative to the checkout, so a fresh clone elsewhere reuses the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"

install_packages() {
  local wanted missing=()
  wanted=$(grep -v -e '^#' -e '^[[:space:]]*$' cmake/packages.txt)
  for package in $wanted; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure() {  # folder, extra cmake options...
  local folder="$1"; shift
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

build_normal() {  # extra cmake options...
  configure build "$@"
  # The library graph CMake wrote: acyclic, every link running down the layer order.
  python3 cmake/check-layers.py --graph build >/dev/null
  cmake --build build -j "$jobs"
}

check_layers() {  # every #include runs down the layer order (cmake/check-layers.py lists the layers)
  python3 cmake/check-layers.py
}

check_format() {  # the formatter keeps the style: every C++ file as .clang-format lays it out
  local files
  files=$(git ls-files '*.cpp' '*.h' 2>/dev/null) || return 0
  [ -n "$files" ] || return 0
  if ! echo "$files" | xargs clang-format --dry-run --Werror 2>/dev/null; then
    echo "these files differ from .clang-format (run clang-format -i on them):"
    echo "$files" | xargs clang-format --dry-run 2>&1 | grep -o '^[^:]*\.\(cpp\|h\)' | sort -u
    return 1
  fi
}

build_sanitized() {
  configure build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVEZUD_SANITIZE=ON -DVEZUD_FUZZ=ON -DVEZUD_BENCH=OFF -DVEZUD_WERROR=ON
  cmake --build build-asan -j "$jobs"
}

case "${1:-}" in
  play)
    install_packages
    build_normal
    out="$root/out/play"
    mkdir -p "$out"
    args=(--data "$root/build/Data" --output "$out" --screenshots 100)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      args+=(--headless --frames 300 --timestep 0.0166667)
    fi
    # Mesa keeps its compiled fixed-function state in the build folder, not under the home folder.
    export MESA_SHADER_CACHE_DIR="${MESA_SHADER_CACHE_DIR:-$root/build/mesa-shader-cache}"
    echo "player log and screenshots: $out (player.log, frameNNNNN.png)"
    exec "$root/build/Classes/vezud-player" "${args[@]}"
    ;;
  test)
    install_packages
    check_format
    check_layers
    build_normal -DVEZUD_WERROR=ON
    build_sanitized
    # AddressSanitizer keeps its defaults (leaks checked), except in the executables that host the scripting
    # runtime, which carry options of their own (cmake/Vezud.cmake, vezud_mono_host).
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    status=0
    # Every test runs once: a failure fails the run (a flaky test is mended, not retried), a hang fails at its
    # timeout. The normal build's tests include one short run of each benchmark (-L bench).
    echo "== tests (normal build)"
    ctest --test-dir build --output-on-failure -j "$jobs" || status=1
    echo "== tests (sanitizer build)"
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE fuzz || status=1
    echo "== fuzzers (sanitizer build)"
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -L fuzz || status=1
    exit $status
    ;;
  *)
    echo "usage: ./build.sh play | ./build.sh test" >&2
    exit 2
    ;;
esac
