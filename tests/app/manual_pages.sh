#!/usr/bin/env bash
# The manual pages the build writes say what the programs' --help says:
# every option --help shows is in the page, and sampledesk's page names
# every station kind and the settings.
set -uo pipefail
bin="$1"
pages="$2"
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY
failures=0
for program in sampledesk sampledesk-labdb sampledesk-board; do
  page="$(gzip -dc "$pages/$program.1.gz")" || { echo "no manual page of $program"; failures=$((failures + 1)); continue; }
  options="$("$bin/$program" --help | grep -oE '(^|[ ,])--[a-z][a-z-]*' | sed 's/^[ ,]*//' | sort -u)"
  [ -n "$options" ] || { echo "$program --help shows no option"; failures=$((failures + 1)); }
  for option in $options; do
    if ! grep -qF -- "${option//-/\\-}" <<<"$page"; then
      echo "$program: $option is in --help, not in the manual page"; failures=$((failures + 1))
    fi
  done
done
page="$(gzip -dc "$pages/sampledesk.1.gz")"
for kind in SPAT VISUAL SCREENING SCALE WEIGH PC "PARTICLE COUNT" BATCH; do
  grep -qx ".B $kind" <<<"$page" || { echo "sampledesk.1 does not list the station kind $kind"; failures=$((failures + 1)); }
done
for key in database/connection station/type station/test_group batch/instrument balance/port; do
  grep -qF ".B $key" <<<"$page" || { echo "sampledesk.1 does not list the setting $key"; failures=$((failures + 1)); }
done
grep -q '^\.SH POSTGRESQL' <<<"$page" || { echo "sampledesk.1 says nothing of PostgreSQL"; failures=$((failures + 1)); }
if [ "$failures" -eq 0 ]; then echo "manual pages: ok"; else echo "manual pages: $failures wrong"; fi
