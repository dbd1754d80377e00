# Sourced by a case's cmd (source "$VX_E2E/as_nobody.bash"): `as_nobody
# COMMAND...` runs a command as the user nobody when the case runs as root
# (for whom no permission bit counts), else as the case's own user; either
# way without a screen file, which nobody may not write into the case's
# folder. The case's folder is opened to everyone (mode 755).
#
# nobody must reach the programs wherever the checkout lies (a folder only
# its owner may enter, say): as root, copies of them in a world-readable
# folder of the case come first on PATH.
chmod 755 .
if [ "$(id -u)" = 0 ]; then
  vx_programs=$(pwd)/.programs
  mkdir "$vx_programs" &&
    cp "$(dirname "$(command -v vxc)")"/{vxi,vxc,vxlk,vxrun10.lib,bat2vx} "$vx_programs"/ &&
    chmod 755 "$vx_programs" || { echo "the programs cannot be copied for nobody" >&2; exit 2; }
  PATH="$vx_programs:$PATH"
  as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all env -u VX_SCREEN "$@"; }
else
  as_nobody() { env -u VX_SCREEN "$@"; }
fi
