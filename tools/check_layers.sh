#!/usr/bin/env bash
# Lists the includes between the folders of a source tree, one line a pair
# ("from -> to", with how many #include lines make it), and fails when
# folders include each other in a cycle. The build runs it over src/ before
# compiling any layer; which layer may include which is the compiler's to
# enforce (CMakeLists.txt, the include trees).
#   tools/check_layers.sh [--quiet] [ROOT]   (ROOT defaults to src)
set -euo pipefail
quiet=0
if [[ ${1-} == --quiet ]]; then
  quiet=1
  shift
fi
root=${1:-src}
[[ -d $root ]] || { echo "check_layers: no folder $root" >&2; exit 2; }

# "from to" for every quoted include of a file in a folder of ROOT that names
# a header in another folder.
edges=$(cd "$root" && find . -mindepth 2 -type f \( -name '*.hpp' -o -name '*.cpp' \) -print0 |
  xargs -0 -r grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' |
  sed -E 's#^\./([^/]+)/[^:]*:[[:space:]]*\#[[:space:]]*include[[:space:]]*"([^"/]+)/.*#\1 \2#' |
  awk '$1 != $2' | sort)

[[ $quiet -eq 1 ]] || { [[ -z $edges ]] || uniq -c <<<"$edges" | awk '{print $2 " -> " $3 " (" $1 ")"}'; }

# tsort names every folder on a cycle on its standard error.
if ! loops=$(sort -u <<<"$edges" | tsort 2>&1 >/dev/null); then
  members=$(sed -n -E 's/^tsort: ([^ ]+)$/\1/p' <<<"$loops" | sort -u | tr '\n' ' ')
  echo "include cycle between folders: ${members% }" >&2
  [[ $quiet -eq 0 ]] || uniq -c <<<"$edges" | awk '{print $2 " -> " $3 " (" $1 ")"}' >&2
  exit 1
fi
[[ $quiet -eq 1 ]] || echo "ok: no include cycle between the folders of $root"
