#!/usr/bin/env bash
# Installs the Debian packages Blastgrid builds and runs with, skipping those already present.
# Non-interactive; uses sudo only when not already root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libgl-dev libegl-dev libopenal-dev libbox2d-dev
  nlohmann-json3-dev libglm-dev libstb-dev libfontconfig-dev fontconfig fonts-dejavu-core
  libimgui-dev libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0
)
if [ "${1:-}" = "--test" ]; then
  # Driving a real window in tests.
  packages+=(xvfb xauth xdotool imagemagick x11-apps)
  # Building and checking the Debian package.
  packages+=(dpkg-dev file desktop-file-utils appstream lintian)
  # Fuzzing with libFuzzer and the sanitizers.
  packages+=(clang libclang-rt-dev)
fi
# The browser build (scripts/web.sh): the compiler, ninja (which cmake only suggests), Debian's source
# packages of SDL2 and Box2D unpacked by dpkg-source, and a browser with npm for the driver that tests in it.
if [[ " $* " == *" --web "* ]]; then
  packages+=(emscripten dpkg-dev chromium python3 ninja-build)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
