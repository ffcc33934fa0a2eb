#!/usr/bin/env bash
# Installs the Debian packages Tarnwick builds and tests with, only when some are missing,
# so that a second run costs one dpkg query.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake ninja-build g++ clang pkg-config ccache python3
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the minidump reader the crash tests open CRASH.DMP with
  lldb
  # windows, input, display, GL context
  libsdl2-dev libx11-dev
  # hardware device
  libepoxy-dev libgl1-mesa-dri libegl-mesa0
  # sound
  libopenal-dev libopenal1
  # text
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # outline triangulation
  libglu1-mesa-dev
  # images and deflate
  libpng-dev libjpeg-dev zlib1g-dev
  # crash report archive
  libminizip-dev
  # movie export
  libavformat-dev libavcodec-dev libswscale-dev
  # mail hand-off and help pages
  xdg-utils
  # virtual display for window, preview and screenshot tests
  xvfb xauth xdotool imagemagick
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
