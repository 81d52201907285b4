#!/usr/bin/env bash
# Builds the Debian package from a build tree and reads all of it: no file
# it ships (programs, settings, examples, maintainer scripts) carries a
# password, and the secret file is made by the package, never shipped.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb="$(ls "$out"/*.deb)"
dpkg-deb -x "$deb" "$out/root"
dpkg-deb -e "$deb" "$out/control"
# A password attribute or key with a value, in any letter case, in a text
# file or among a program's strings (asterisks and placeholders aside).
pattern='(pwd|password)[[:space:]]*=[[:space:]]*[^[:space:];*.{}"%$<)]{3,}'
found=0
while IFS= read -r -d '' file; do
  if grep -Iq . "$file" 2>/dev/null; then
    hits="$(grep -iEo "$pattern" "$file" || true)"
  else
    hits="$(strings -n 6 "$file" | grep -iEo "$pattern" || true)"
  fi
  if [ -n "$hits" ]; then echo "password in ${file#"$out"/}: $hits"; found=1; fi
done < <(find "$out/root" "$out/control" -type f -print0)
if find "$out/root" -name secret.conf | grep -q .; then echo "the package ships secret.conf"; found=1; fi
grep -q "secret.conf" "$out/control/postinst" || { echo "postinst does not make secret.conf"; found=1; }
[ "$found" -eq 0 ]
echo "package secrets: none"
