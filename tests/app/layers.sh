#!/usr/bin/env bash
# The source folders form layers: check-layers passes on the tree as it is
# and fails, naming the cycle, once a folder includes from one above it.
set -uo pipefail
root="$1"
check="$root/scripts/check-layers"

if ! "$check" "$root/src" >/dev/null; then
  echo "layers: the tree has a cycle"; exit 1
fi

copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
cp -r "$root/src" "$copy/src"
# The station context reaching up into the rack model: a back include.
echo '#include "rack/Rack.h"' >> "$copy/src/station/StationType.cpp"
if out="$("$check" "$copy/src" 2>&1)"; then
  echo "layers: a back include was not caught"; exit 1
fi
case "$out" in
  *"cycle: "*rack*station*|*"cycle: "*station*rack*) echo "layers: ok" ;;
  *) echo "layers: the cycle was not named: $out"; exit 1 ;;
esac
