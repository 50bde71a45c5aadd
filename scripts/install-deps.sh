#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tidewick need, without recommends (a package the
# program needs only through another's Recommends is named here). Safe to run again. As root or through sudo; it
# waits its turn when another install or an automatic update holds the package lock (scripts/apt-as-root.sh).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config clang-14 libclang-rt-14-dev
  libglib2.0-dev libglib2.0-bin libicu-dev libsimdjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsoup-3.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libkeybinder-3.0-dev glib-networking
  gettext libenchant-2-dev hunspell-en-us hunspell-de-de locales
  xvfb xauth xdotool openbox weston dbus dbus-x11 python3 python3-gi gir1.2-glib-2.0 gir1.2-gtk-3.0 gir1.2-gdkpixbuf-2.0
  librsvg2-bin librsvg2-common dpkg-dev file lintian appstream desktop-file-utils xdg-utils openssl clang-format-14
  python3-pyatspi at-spi2-core python3-dbusmock x11-xserver-utils x11-utils pulseaudio gstreamer1.0-pulseaudio
  wl-clipboard
  gsettings-desktop-schemas gnome-settings-daemon-common cinnamon-desktop-data marco-common mate-control-center-common
  poppler-utils
)

# One query for all: the run command calls this every time.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '/ install ok installed$/ {print $1}') || true
declare -A have=()
while read -r name; do [ -n "$name" ] && have[$name]=1; done <<<"$installed"
missing=()
for p in "${packages[@]}"; do
  [ -n "${have[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
bash "$(dirname "$0")/apt-as-root.sh" --update install --no-install-recommends "${missing[@]}"
