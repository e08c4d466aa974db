#!/usr/bin/env bash
# Every relative link in README.md and docs/*.md must lead somewhere: the file
# or folder it names exists, and a #fragment names a heading of the file it
# points into. Addresses with a scheme (https:, mailto:) are not followed.
# Prints each broken link as FILE:LINE: TARGET and exits 1 when there is one.
# Usage: scripts/check_links.sh [ROOT]   (default: this repository)
set -uo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

# The anchors a Markdown file's headings get: lower case, spaces to hyphens,
# punctuation dropped, as the common renderers make them (ASCII only).
anchors() {
  awk '/^```/ { fenced = !fenced; next } !fenced && /^#+ / { print }' "$1" |
    sed -E 's/^#+ +//; s/`//g; s/\[([^]]*)\]\([^)]*\)/\1/g' |
    tr '[:upper:]' '[:lower:]' | sed -E 's/[^a-z0-9 _-]//g; s/ /-/g'
}

# FILE LINE TARGET for each link outside code: inline links and images,
# reference definitions, and src/href attributes.
links() {
  awk '
    /^```/ { fenced = !fenced; next }
    fenced { next }
    {
      line = $0
      gsub(/`[^`]*`/, "", line)
      rest = line
      while (match(rest, /\]\([^)]*\)/)) {
        print FILENAME "\t" FNR "\t" substr(rest, RSTART + 2, RLENGTH - 3)
        rest = substr(rest, RSTART + RLENGTH)
      }
      if (match(line, /^ *\[[^]]+\]: *[^ ]+/)) {
        def = substr(line, RSTART, RLENGTH)
        sub(/^ *\[[^]]+\]: */, "", def)
        print FILENAME "\t" FNR "\t" def
      }
      rest = line
      while (match(rest, /(src|href)="[^"]*"/)) {
        attr = substr(rest, RSTART, RLENGTH)
        sub(/^[a-z]+="/, "", attr)
        print FILENAME "\t" FNR "\t" substr(attr, 1, length(attr) - 1)
        rest = substr(rest, RSTART + RLENGTH)
      }
    }' "$@"
}

files=(README.md)
shopt -s nullglob
files+=(docs/*.md)
[ -f README.md ] || { echo "no README.md in $root" >&2; exit 2; }

broken=0 count=0
while IFS=$'\t' read -r file line target; do
  target=${target%% *}  # a title after the address
  target=${target#<}
  target=${target%>}
  case $target in
    '' | *:*) continue ;;
  esac
  count=$((count + 1))
  path=${target%%#*}
  fragment=
  [[ $target == *#* ]] && fragment=${target#*#}
  if [ -z "$path" ]; then
    dest=$file
  else
    dest=$(dirname "$file")/$path
  fi
  if [ ! -e "$dest" ]; then
    echo "$file:$line: $target (no such file)"
    broken=$((broken + 1))
  elif [ -n "$fragment" ] && { [ ! -f "$dest" ] || ! anchors "$dest" | grep -qxF -- "$fragment"; }; then
    echo "$file:$line: $target (no such heading)"
    broken=$((broken + 1))
  fi
done < <(links "${files[@]}")

echo "${#files[@]} files, $count relative links, $broken broken"
[ "$broken" -eq 0 ]
