#!/usr/bin/env bash
# Installs the build into a staging folder and runs the installed program
# from another working directory: it must find its shipped defaults and its
# pictures relative to where it is installed.
set -euo pipefail
build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" >/dev/null
program="$(find "$stage" -path '*/bin/sampledesk' -type f)"
out="$(cd / && env -u SAMPLEDESK_CONNECTION XDG_CONFIG_HOME="$stage/config" "$program" --print-settings)"
echo "$out"
grep -q "^# defaults file: $stage/.*/sampledesk/sampledesk.conf$" <<<"$out"
grep -q "^# pictures: $stage/.*/share/sampledesk/images/$" <<<"$out"
test -f "$(sed -n 's/^# pictures: //p' <<<"$out")BTM_NORMAL.jpg"
grep -q "PWD=\*\*\*\*\*" <<<"$out"
echo "installed layout: ok"
