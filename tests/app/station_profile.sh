#!/usr/bin/env bash
# The station profile of scripts/setup, with everything its packages
# depend on (apt-cache's closure, Recommends left out as setup leaves them
# out): no compiler and no PostgreSQL server. The dev profile, read the
# same way, has both, so the check can see them.
set -euo pipefail
setup="$1/scripts/setup"
closure() {
  # shellcheck disable=SC2046
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances $(bash "$setup" "$1" --list) | grep -v '^ ' | sort -u
}
forbidden='^(gcc|g\+\+|cpp|clang|build-essential|postgresql)(-[0-9.]+)?$'
station="$(closure --station)"
if [ "$(printf '%s\n' "$station" | wc -l)" -lt 20 ]; then
  echo "station profile: apt-cache knows too little of it (run apt-get update)"; exit 1
fi
if printf '%s\n' "$station" | grep -E "$forbidden"; then
  echo "station profile: installs a compiler or a database server (above)"; exit 1
fi
if ! grep -qx build-essential <<<"$(bash "$setup" --dev --list)"; then
  echo "station profile: the dev profile has no compiler, so the check proves nothing"; exit 1
fi
echo "station profile: no compiler, no database server"
