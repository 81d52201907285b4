#!/usr/bin/env bash
# The kiosk session for real: the station inside cage (the compositor the
# kiosk unit starts), on wlroots' headless output, goes through its window
# tour and covers the whole output.
set -euo pipefail
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
# A copy of the program with its pictures, so the station's user can reach
# it wherever the build tree lies.
mkdir "$work/bin"
cp "$program" "$(dirname "$program")/sampledesk.conf" "$work/bin/"
cp -r "$(dirname "$program")/images" "$work/bin/"
run=()
# cage refuses to run as root: play the station's own unprivileged user.
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$work"
  chmod 755 "$work"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
"${run[@]}" env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman QT_QPA_PLATFORM=wayland \
  timeout 120 cage -d -- "$work/bin/$(basename "$program")" --demo --screenshots "$work/shots" 2>"$work/log" || { tail -20 "$work/log"; exit 1; }
# The first picture of the tour is the size of the station window: the
# output's (wlroots' headless output is 1280x720).
size=$(od -An -tu1 -j16 -N8 "$work/shots/login.png" | awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}')
echo "station window in the kiosk: $size"
test "$size" = "1280x720"
echo "kiosk: ok"
