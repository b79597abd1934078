# Installs the Debian packages that are missing, with one apt-get run. Sourced by the other scripts.
zumaro_install() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Adds a foreign architecture to dpkg's, for packages built for it (wine32:i386).
zumaro_add_architecture() {
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" dpkg --add-architecture "$1"
}

# What every build needs.
ZUMARO_BUILD_PACKAGES=(cmake ninja-build g++ ccache pkg-config qt6-base-dev libgl-dev libxcb1-dev libxcb-keysyms1-dev
  libxcb-xfixes0-dev libxcb-xtest0-dev libwayland-dev libxkbcommon-dev)
# What the tests need besides: the test libraries, clang's fuzzer, a headless X server with a small window
# manager, X tools to drive the window and to own the clipboard, a clipboard manager, headless
# Wayland compositors (sway, KDE Plasma's KWin with XWayland, GNOME's mutter) with their clipboard
# tools, text editors and fields to type into (mousepad, xterm, zenity),
# the desktop portal with its KDE and GNOME back ends on a bus of the tests' own, with KWin's fake
# input to type keys, D-Bus in Python for a program holding a shortcut and for a fake portal of the
# kind GNOME's is, GTK for Python as a native Wayland program whose selection is converted,
# the Windows cross compilers and Wine, and a
# 32-bit compiler with an emulator to run its programs, and the Unicode Character Database that
# the table of mail-safe text is made from.
ZUMARO_TEST_PACKAGES=(libgtest-dev libgmock-dev googletest libbenchmark-dev clang-format clang libclang-rt-14-dev
  xvfb jwm xdotool xclip xinput mousepad xterm wmctrl x11-utils x11-xserver-utils x11-xkb-utils imagemagick python3-xlib
  parcellite sway kwin-wayland mutter zenity xwayland wl-clipboard lintian desktop-file-utils appstream
  xdg-desktop-portal xdg-desktop-portal-kde xdg-desktop-portal-gnome qtwayland5 plasma-wayland-protocols dbus-daemon
  libglib2.0-bin python3-dbus python3-gi gir1.2-gtk-3.0 unicode-data
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64 fonts-wine g++-multilib qemu-user)
