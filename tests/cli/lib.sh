# What the command-line tests share: a scratch folder removed at the end,
# fail() that counts, and expect(), which runs a command with no standard
# input and checks its status and its standard error.
# Sourced with the kelter binary as $1; sets KELTER and dir.
KELTER=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# expect RC STDERR-PATTERN -- COMMAND...: the status and a fixed string in
# stderr (an empty pattern: nothing on stderr at all)
expect() {
  local want=$1 pattern=$2
  shift 3
  "$@" > "$dir/out" 2> "$dir/err" < /dev/null
  local rc=$?
  [[ $rc == "$want" ]] || fail "$*: exit $rc, expected $want ($(cat "$dir/err"))"
  if [[ -n $pattern ]]; then
    grep -qF -- "$pattern" "$dir/err" || fail "$*: no '$pattern' in: $(cat "$dir/err")"
  else
    [[ ! -s $dir/err ]] || fail "$*: unexpected message: $(cat "$dir/err")"
  fi
}
