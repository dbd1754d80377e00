# fake_module FILE TEXT: a small stand-in for the runtime module, which the
# linker takes as one: the printf %b TEXT, then the code start slot and the
# maker's line, sealed as the build seals a module (core/module_seal.h: the
# slot holds the file's length plus one, least significant byte first).
# Source it: source "$VX_E2E/module.bash".
fake_module() {
  local file=$1 trailer=$'\r\nVorlix PL runtime module 1.0, by the Vorlix PL developers\r\n'
  local head_size position i
  printf '%b' "$2" >"$file"
  printf 'VX.CODE.START.AT' >>"$file"
  head_size=$(stat -c %s "$file")
  position=$((head_size + 8 + ${#trailer} + 1))
  for i in 0 1 2 3 4 5 6 7; do
    printf "\\x$(printf %02x $(((position >> (8 * i)) & 255)))" >>"$file"
  done
  printf '%s' "$trailer" >>"$file"
}
