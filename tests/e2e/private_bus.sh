# A D-Bus session bus of the test's own, which starts no service itself: every program on it is
# started by the test and ended by its id. Source it after prologue.sh and x11_session.sh.
start_private_bus() {
  cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=3 3>"$work/bus_address" 2>"$work/bus.log" &
  started_pids+=($!)
  await_output yes 10 bash -c "[ -s '$work/bus_address' ] && echo yes" >/dev/null
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus_address")
  [ -n "$DBUS_SESSION_BUS_ADDRESS" ] || { echo "the session bus did not start:" >&2; cat "$work/bus.log" >&2; return 1; }
  export DBUS_SESSION_BUS_ADDRESS
}

# Whether a name has an owner on the bus: "(true,)" when it has.
has_owner() {
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner "$1" \
    2>/dev/null
}
