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
# The shipped defaults name the data source without a password.
grep -q "^database/connection = DSN=KESTRAVO_ZLV_NT_005_ODBC;UID=kestravo;QuotedID=No " <<<"$out"
# The installed program has no test hook: the test kit is not installed,
# and neither the program's help nor the program itself knows the hooks.
if find "$stage" -name 'sampledesk-testkit*' | grep -q .; then echo "the test kit is installed"; exit 1; fi
help="$(env -u SAMPLEDESK_CONNECTION XDG_CONFIG_HOME="$stage/config" "$program" --help)"
grep -q -- "--print-settings" <<<"$help"
for hook in play bench-login exit-when-shown screenshots; do
  if grep -q -- "--$hook" <<<"$help"; then echo "--help offers --$hook"; exit 1; fi
done
for text in bench-login exit-when-shown "steps from FILE" "runScreenshotTour" "ScriptPlayer" "TouchDriver"; do
  if grep -aq -- "$text" "$program"; then echo "the program holds $text"; exit 1; fi
done
echo "installed layout: ok"
