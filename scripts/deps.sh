#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# As root it runs apt-get; otherwise it prints the one line to run and fails.
set -euo pipefail

# libindi-dev: the INDI client library of the telescope link; indi-bin: indiserver with the
# mount drivers and the telescope simulator (the INDI tests run it too).
VYR_PACKAGES_BUILD=(g++ cmake ninja-build pkg-config ccache qt6-base-dev qt6-svg-dev libxml2-dev fonts-dejavu-core
                    libindi-dev indi-bin
                    tzdata)  # the time zones of sites, and zone1970.tab's cities
VYR_PACKAGES_TEST=(libgtest-dev poppler-utils libxml2-utils libgmock-dev libbenchmark-dev libsqlite3-dev python3 python3-dbf
                   libswe-dev swe-standard-data libnova-dev xvfb xauth fonts-noto-mono
                   desktop-file-utils appstream man-db)
# ./package and the package checks of CI: dpkg-shlibdeps (dpkg-dev, file), lintian, and the
# first-chart check (xdotool, ImageMagick's import).
VYR_PACKAGES_PACKAGE=(dpkg-dev file lintian desktop-file-utils appstream man-db xdotool imagemagick)

vyr_need() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
      { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}"; }
  else
    echo "Missing packages. Run as root:"
    echo "  apt-get install ${missing[*]}"
    exit 1
  fi
}
