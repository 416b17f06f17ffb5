#!/usr/bin/env bash
# Every name a document puts in backticks must exist: a path in the
# repository, or a name the code (src/, tools/, cmake/, scripts/) spells.
# Usage: scripts/check-doc-names.sh DOC.md
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
doc="$1"
missing=0
while IFS= read -r name; do
    [ -z "$name" ] && continue
    if [[ "$name" == */* ]]; then
        [ -e "$root/$name" ] || [ -e "$root/docs/${name#docs/}" ] || { echo "no such path: $name"; missing=1; }
        continue
    fi
    # Foo::bar names both Foo and bar.
    for part in ${name//::/ }; do
        grep -rqwF -- "$part" "$root/src" "$root/tools" "$root/cmake" "$root/scripts" || { echo "not in the code: $name"; missing=1; }
    done
done < <(grep -o '`[^`]*`' "$doc" | tr -d '`' | sort -u)
exit $missing
