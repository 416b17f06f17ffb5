#!/usr/bin/env bash
# Draws docs/architecture.svg, the picture on docs/ARCHITECTURE.md, from its
# Graphviz source docs/architecture.dot.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh" >/dev/null
dot -Tsvg "$root/docs/architecture.dot" -o "$root/docs/architecture.svg"
echo "drawn: docs/architecture.svg"
