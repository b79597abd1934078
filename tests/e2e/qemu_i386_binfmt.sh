# qemu-i386 registered with binfmt_misc, so that 32-bit programs (Debian's wine32 among them)
# run on a machine that refuses them natively; source it.
#
# A registration in the machine's binfmt_misc is seen by every program on it, and makes every
# Wine prefix made meanwhile run its 32-bit side under qemu. So the registration is made, where
# the kernel allows it (Linux 6.7 and later), in a binfmt_misc of its own, inside a user and mount
# namespace that ends with the command it runs (with_private_binfmt): nothing outside sees it,
# and nothing is left even if the command is killed. Elsewhere it is made in the machine's, as
# root, and whoever calls register_qemu_i386 there calls unregister_qemu_i386 from a trap.
binfmt_dir=/proc/sys/fs/binfmt_misc
binfmt_name=zumaro-qemu-i386-$$
binfmt_mounted_here=
binfmt_registered_here=

# The ELF header of a 32-bit x86 program, as qemu's own binfmt configuration reads it.
readonly binfmt_i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
readonly binfmt_i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

# Whether with_private_binfmt works here.
private_binfmt_works() {
  unshare --user --map-root-user --mount --fork \
    sh -c "mount -t binfmt_misc binfmt_misc $binfmt_dir && test -e $binfmt_dir/register" 2>/dev/null
}

# Runs the command in a user and mount namespace with a binfmt_misc of its own, in which it may
# register what it likes; as root inside, mapped to the caller outside.
with_private_binfmt() {
  unshare --user --map-root-user --mount --fork \
    bash -c "mount -t binfmt_misc binfmt_misc $binfmt_dir && exec \"\$@\"" with_private_binfmt "$@"
}

# Registers /usr/bin/qemu-i386 with the F flag (the kernel opens it at once, so that it is found
# from any mount namespace). Fails when another registration already takes 32-bit programs: it
# is not this script's to remove.
register_qemu_i386() {
  local qemu=${1:-/usr/bin/qemu-i386}
  [ "$(id -u)" -eq 0 ] || { echo "registering qemu-i386 with binfmt_misc needs root" >&2; return 1; }
  [ -x "$qemu" ] || { echo "$qemu is missing (Debian's qemu-user)" >&2; return 1; }
  if [ ! -e "$binfmt_dir/register" ]; then
    mount -t binfmt_misc binfmt_misc "$binfmt_dir" || return 1
    binfmt_mounted_here=yes
  fi
  local entry
  for entry in "$binfmt_dir"/*; do
    case $(basename "$entry") in register | status) continue ;; esac
    if grep -q '^magic 7f454c4601010100000000000000000002000300' "$entry" 2>/dev/null; then
      echo "32-bit programs are already registered with binfmt_misc as $(basename "$entry")" >&2
      return 1
    fi
  done
  printf ':%s:M::%s:%s:%s:F' "$binfmt_name" "$binfmt_i386_magic" "$binfmt_i386_mask" "$qemu" \
    >"$binfmt_dir/register" || return 1
  binfmt_registered_here=yes
}

unregister_qemu_i386() {
  if [ -n "$binfmt_registered_here" ] && [ -e "$binfmt_dir/$binfmt_name" ]; then
    echo -1 >"$binfmt_dir/$binfmt_name"
  fi
  binfmt_registered_here=
  if [ -n "$binfmt_mounted_here" ]; then
    umount "$binfmt_dir" 2>/dev/null
    binfmt_mounted_here=
  fi
  return 0
}
