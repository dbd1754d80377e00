# Sourced by a case's cmd (source "$VX_E2E/full_disk.bash"): the rest of the
# case runs in a mount namespace of its own, with a small file system of its
# own mounted at ./disk; fill_disk then fills it to the last byte. Only root
# can mount one: elsewhere the case is skipped (status 77, the reason on
# stderr), and the unit tests' write hook stands in for the full disk.
if [ -z "${VX_FULL_DISK:-}" ]; then
  [ "$(id -u)" = 0 ] || { echo "a small file system needs root to mount" >&2; exit 77; }
  unshare -m true 2>/dev/null || { echo "no mount namespace can be made here" >&2; exit 77; }
  VX_FULL_DISK=1 exec unshare -m bash ./cmd
fi
mkdir -p disk
mount -t tmpfs -o size=256k,mode=755 vx-full-disk disk 2>/dev/null ||
  { echo "a tmpfs cannot be mounted here" >&2; exit 77; }
# fill_disk: no byte is left (new names can still be made: they need none).
fill_disk() { head -c 1M /dev/zero >disk/.filler 2>/dev/null; true; }
