#!/usr/bin/env bash
# The command line without a display (QT_QPA_PLATFORM, DISPLAY and
# WAYLAND_DISPLAY unset): help, version and every refusal answer on the
# terminal with the documented exit codes, and a settings file of every bad
# kind at every station kind is one message and exit code 2, never a crash.
# Each case is a process that ends at once.
set -uo pipefail
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY SAMPLEDESK_CONNECTION
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
failures=0

# check NAME EXIT STDOUT-REGEX STDERR-REGEX COMMAND...: the exit code, and
# each stream matched as one text (grep -z; an empty regex: the stream is
# empty). A STDERR-REGEX that begins with "1:" also wants a single line.
check() {
  local name="$1" code="$2" out_re="$3" err_re="$4"
  shift 4
  local out err got
  out="$("$@" 2>"$work/err")"
  got=$?
  err="$(cat "$work/err")"
  local why=""
  [ "$got" = "$code" ] || why="exit $got, not $code"
  if [ -z "$out_re" ]; then [ -z "$out" ] || why="$why; stdout not empty"
  elif ! printf '%s' "$out" | grep -Eqz -- "$out_re"; then why="$why; stdout does not match $out_re"; fi
  if [ "${err_re:0:2}" = "1:" ]; then
    err_re="${err_re:2}"
    [ "$(printf '%s' "$err" | wc -l)" = 0 ] || why="$why; stderr is more than one line"
  fi
  if [ -z "$err_re" ]; then [ -z "$err" ] || why="$why; stderr not empty"
  elif ! printf '%s' "$err" | grep -Eqz -- "$err_re"; then why="$why; stderr does not match $err_re"; fi
  if [ -n "$why" ]; then
    failures=$((failures + 1))
    printf 'FAIL %s: %s\n  stdout: %s\n  stderr: %s\n' "$name" "${why#; }" "${out:0:400}" "${err:0:400}"
  fi
}

check "help" 0 '^Usage: sampledesk .*--version.*--station <TYPE>' '' "$bin/sampledesk" --help
check "version" 0 '^sampledesk [0-9][0-9.]* \(built [0-9]{4}-[0-9]{2}-[0-9]{2}\)$' '' "$bin/sampledesk" --version
check "unknown option" 1 '' "^sampledesk: Unknown option 'bogus'\.
Try sampledesk --help\.$" "$bin/sampledesk" --bogus
check "missing value" 1 '' "Missing value after '--config'" "$bin/sampledesk" --config
check "argument" 1 '' 'unexpected argument "lab.db"' "$bin/sampledesk" lab.db
check "unknown station" 2 '' '1:^sampledesk: unknown station type "ROBOT"' "$bin/sampledesk" --demo --station ROBOT
check "print-settings with options" 0 \
  'database/connection = Driver=\{sampledesk-labdb\};Database=\{?[^ ]*/demo\.db\}?; +# --demo.*station/type = VISUAL +# --station' \
  '' "$bin/sampledesk" --print-settings --demo --station visual
check "print-settings of a weighing station" 0 'station/test_group = TBN +# --test-group' '' \
  "$bin/sampledesk" --print-settings --demo --station SCALE --test-group TBN
check "print-settings with a problem" 2 '# problem: unknown test group ""' '' \
  "$bin/sampledesk" --print-settings --demo --station WEIGH
check "print-settings of a missing file" 2 '# problem: The settings file [^ ]*/none.conf does not exist\.' '' \
  "$bin/sampledesk" --print-settings --config "$work/none.conf"
check "labdb help" 0 'sampledesk-labdb check TARGET' '' "$bin/sampledesk-labdb" --help
check "labdb version" 0 '^sampledesk-labdb [0-9.]+ \(built ' '' "$bin/sampledesk-labdb" --version
check "labdb usage" 1 '' '^usage: sampledesk-labdb init' "$bin/sampledesk-labdb" frobnicate
check "labdb check missing" 1 "^$work/none.db: missing$" '' "$bin/sampledesk-labdb" check "$work/none.db"
check "board version" 0 '^sampledesk-board [0-9.]+ \(built ' '' "$bin/sampledesk-board" --version
check "board help" 0 '^Usage: [^ ]*sampledesk-board .*--listen' '' "$bin/sampledesk-board" --help
check "board unknown option" 1 '' "Unknown option 'bogus'" "$bin/sampledesk-board" --bogus

# Every kind of bad settings file at every station kind.
mkdir "$work/folder"
mkfifo "$work/fifo"
head -c $((2 * 1024 * 1024)) /dev/zero | tr '\0' ';' >"$work/large.conf"
printf '\177ELF\002\001\000\000[database]\000' >"$work/binary.conf"
printf '[station]\ntype=SPAT\n' >"$work/unreadable.conf"
chmod 000 "$work/unreadable.conf"
declare -A bad=(
  [missing]="$work/none.conf:does not exist"
  [folder]="$work/folder:cannot be read: it is a folder"
  [fifo]="$work/fifo:is not a regular file"
  [device]="/dev/null:is not a regular file"
  [large]="$work/large.conf:is larger than a settings file can be"
  [binary]="$work/binary.conf:is not a text file of settings"
)
as=()
if [ "$(id -u)" = 0 ]; then
  # root reads every file: the unreadable one is tried as nobody.
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$work"
  mkdir -p "$work/nobody"; chown 65534 "$work/nobody"
fi
bad[unreadable]="$work/unreadable.conf:cannot be read by this account"
for station in SPAT VISUAL SCREENING SCALE WEIGH PC "PARTICLE COUNT" BATCH; do
  for kind in "${!bad[@]}"; do
    file="${bad[$kind]%%:*}"
    said="${bad[$kind]#*:}"
    runner=()
    [ "$kind" = unreadable ] && runner=("${as[@]}" env HOME="$work/nobody" XDG_CONFIG_HOME="$work/nobody"
                                        XDG_DATA_HOME="$work/nobody" XDG_STATE_HOME="$work/nobody")
    # Without --demo the file is checked the same way, before the
    # connection: one station kind shows it.
    demos=(--demo)
    [ "$station" = SPAT ] && demos+=("")
    for demo in "${demos[@]}"; do
      check "$kind at $station $demo" 2 '' "1:^sampledesk: The settings file $file $said" \
        "${runner[@]}" "$bin/sampledesk" $demo --config "$file" --station "$station" --test-group KF
    done
  done
done

# The laboratory's defaults file beside the program, unreadable for the
# account: said so, not taken for a missing connection.
if [ "$(id -u)" = 0 ]; then
  mkdir "$work/installed"
  cp "$bin/sampledesk" "$work/installed/"
  printf '[database]\nconnection="DSN=X;UID=u"\n' >"$work/installed/sampledesk.conf"
  chmod 640 "$work/installed/sampledesk.conf"
  chmod 755 "$work/installed"
  check "defaults unreadable" 2 '' "1:^sampledesk: The laboratory's defaults file $work/installed/sampledesk.conf cannot be read by this account" \
    "${as[@]}" env HOME="$work/nobody" XDG_CONFIG_HOME="$work/nobody" XDG_STATE_HOME="$work/nobody" \
    "$work/installed/sampledesk" --demo
fi

if [ "$failures" -eq 0 ]; then echo "command line: ok"; else echo "command line: $failures failed"; fi
