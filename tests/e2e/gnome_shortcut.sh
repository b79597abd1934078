#!/usr/bin/env bash
# The key a GNOME user binds to `zumaro --kill` (Settings, Keyboard, Custom Shortcuts): GNOME's
# shell, headless, grabs it for gnome-settings-daemon's media keys, which runs the command; the
# settings are kept by dconf, all on buses of the test's own. Keys are typed through the shell's
# remote-desktop interface, whatever window has the focus; wl-copy and wl-paste are the other
# programs. Run by hand, with gnome-shell, gnome-settings-daemon and dconf-service installed, not
# from ctest: the headless shell locks up in about one start of six (a restart is tried).
# Usage: gnome_shortcut.sh ZUMARO DCONF_SERVICE GSD_MEDIA_KEYS
#   (DCONF_SERVICE=/usr/libexec/dconf-service, GSD_MEDIA_KEYS=/usr/libexec/gsd-media-keys on Debian 12)
set -u
zumaro=$1
dconf_service=$2
gsd_media_keys=$3
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/gnome_session.sh"
load_facts "$zumaro"
# dconf keeps the settings under XDG_CONFIG_HOME, PELMIRA.conf beside them.
use_own_gnome_desktop || exit 1
"$dconf_service" >"$work/dconf.log" 2>&1 &
started_pids+=($!)
# gsettings writes through dconf's service, and loses what it writes before the service is up.
check "dconf's service starts" "(true,)" "$(await_output "(true,)" 10 has_owner ca.desrt.dconf)"

# What Settings writes for a custom shortcut.
readonly kKeybinding=/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/
gsettings set org.gnome.settings-daemon.plugins.media-keys custom-keybindings "['$kKeybinding']"
shortcut=org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:$kKeybinding
gsettings set "$shortcut" name Zumaro
gsettings set "$shortcut" command "$zumaro --kill"
gsettings set "$shortcut" binding '<Super><Shift>k'
check "the custom shortcut is in GNOME's settings" "['$kKeybinding'] 'Zumaro' '$zumaro --kill' '<Super><Shift>k'" \
  "$(gsettings get org.gnome.settings-daemon.plugins.media-keys custom-keybindings) $(gsettings get "$shortcut" name)\
 $(gsettings get "$shortcut" command) $(gsettings get "$shortcut" binding)"

start_gnome_session gnome-shell || exit 1
G_MESSAGES_DEBUG=media-keys-plugin "$gsd_media_keys" >"$work/gsd-media-keys.log" 2>&1 &
started_pids+=($!)
# The media keys ask the shell for their keys once they start; until the shell's answer, a press
# reaches no one.
check "the shell grabs the media keys' keys" yes \
  "$(await_output yes 30 sh -c "grep -q 'Grab call completed' '$work/gsd-media-keys.log' && echo yes")"

wl_copy "Élève à Noël"
start_zumaro
check "the window opens" yes "$([ -n "$window" ] && echo yes)"
gnome_key super+shift+k
check "Super+Shift+K runs zumaro --kill, which converts the Wayland clipboard" "Eleve a Noel" \
  "$(await_wayland_clipboard "Eleve a Noel" 10)"
gnome_key super+shift+k
check "pressed again, it restores" "Élève à Noël" "$(await_wayland_clipboard "Élève à Noël" 10)"
wl_copy "Second message, déjà écrit"
gnome_key super+shift+k
check "a copy made after that is what the key converts next" "Second message, deja ecrit" \
  "$(await_wayland_clipboard "Second message, deja ecrit" 10)"
gnome_key shift+k
sleep 1.5
check "Shift+K alone converts nothing" "Second message, deja ecrit" "$(wl_paste)"

if [ "$failures" -gt 0 ]; then
  echo "what the media keys did:"
  grep -E 'custom|Launching|Grab|zumaro' "$work/gsd-media-keys.log" | grep -v dconf
  echo "zumaro's output:"
  cat "$work/zumaro.log"
fi
checks_summary
