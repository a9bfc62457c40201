#!/usr/bin/env bash
# "Load Defaults" from a running snippary: a coffer is removed (a change only the close would
# write), then Load Defaults starts a second real process with "settings" and the first ends
# without its normal close; the coffer list holds the first instance's last change and the
# settings file is gone until the second instance closes. A read-only settings file stops it first.
set -euo pipefail
exe=$1
. "$2"
work=$(mktemp -d)
first=
second=
trap 'for p in $first $second; do kill "$p" 2>/dev/null || true; done; xsession_stop; rm -rf "$work"' EXIT
mkdir -p "$work/prog" "$work/data/coffers/A"
cp "$exe" "$work/prog/snippary"
ini="$work/prog/snippary.ini"
cd "$work/data"
printf 'A\r\nB\r\n' >coffers.lst
printf 'One~Ann~C~1/1/01~coffers\\A\\One.cci\r\n' >A.cdb
: >B.cdb
printf 'int one;\r\n' >coffers/A/One.cci
printf '[Settings]\r\nFontName=Tahoma\r\nFontSize=12\r\n[Form]\r\nName=Ann\r\n' >"$ini"
xsession_start
fail() { echo "FAIL: $*" >&2; exit 1; }
has_window() { wmctrl -l 2>/dev/null | awk '{ $1=$2=$3=""; sub(/^ +/, ""); print }' | grep -qx -- "$1"; }
wait_window() { xsession_wait_window "$1" "${2:-20}" 100 || fail "no window '$1'"; sleep 0.3; }
wait_gone() {
    for _ in $(seq 1 100); do has_window "$1" || return 0; sleep 0.1; done
    fail "window '$1' stayed"
}
alive() { kill -0 "$1" 2>/dev/null; }

timeout 90 "$work/prog/snippary" &
first=$!
xsession_wait_window Snippary 30 || fail "no main window"
sleep 0.5
main=$(xdotool search --name '^Snippary$' | tail -1)

# Coffer -> Remove Coffer, remove "A" from the program's reference.
xdotool mousemove --window "$main" 205 14 click 1
sleep 0.5
xdotool key Down Down Return
wait_window "Remove Coffer"
xdotool key Home space Return
wait_window "Really Delete?"
xdotool key alt+y
sleep 0.5
wmctrl -c "Remove Coffer"
wait_gone "Remove Coffer"
[ "$(cat coffers.lst)" = $'A\r\nB\r' ] || fail "the coffer list was written before the close"

# The Tools bar's "Snippary Settings", then "Load Defaults" by keyboard, first on a settings file
# marked read-only: it stays, the error is shown, nothing restarts and the dialog stays open.
chmod 444 "$ini"
xdotool mousemove --window "$main" 359 44 click 1
wait_window Settings
xdotool key Tab Tab Tab Tab Tab Tab space
wait_window "Really Restore?"
xdotool key alt+y
wait_window Error
xdotool key Return
wait_gone Error
has_window Settings || fail "the settings dialog closed after the error"
alive "$first" || fail "the first instance ended on a read-only settings file"
[ -e "$ini" ] || fail "the read-only settings file was deleted"
pgrep -x -f "$work/prog/snippary settings" >/dev/null && fail "restarted on a read-only settings file"
chmod 644 "$ini"
xdotool key space
wait_window "Really Restore?"
xdotool key alt+y
wait_window Restart
xdotool key Return

status=0
wait "$first" || status=$?
first=
[ $status -eq 0 ] || fail "the first instance ended with status $status"
for _ in $(seq 1 50); do
    second=$(pgrep -x -f "$work/prog/snippary settings" || true)
    [ -n "$second" ] && break
    sleep 0.1
done
[ -n "$second" ] || fail "no second instance with the argument settings"

[ ! -e "$ini" ] || fail "the settings file is still there: $(tr '\r' ' ' <"$ini")"
[ "$(cat coffers.lst)" = $'B\r' ] || fail "coffer list: '$(cat coffers.lst)'"
[ "$(cat A.cdb)" = $'One~Ann~C~1/1/01~coffers\\A\\One.cci\r' ] || fail "A.cdb changed"

# The second instance: the dialog by itself, then the notice; both closed, then the program.
wait_window Settings 30
wait_window Done 10
xdotool key Return
wait_gone Done
wmctrl -c Settings
wait_gone Settings
wmctrl -c Snippary
for _ in $(seq 1 100); do alive "$second" || break; sleep 0.1; done
alive "$second" && fail "the second instance did not end"
second=
# Only what the second instance's close writes: the old keys and the wizard's section are gone.
keys=$(tr -d '\r' <"$ini" | sed -n 's/=.*//p' | tr '\n' ' ')
expected="VisToolbar WinLeft WinTop LeftSide ToolsDock MenuDock ToolsDockRow ToolsDockPos MenuDockRow MenuDockPos "
[ "$keys" = "$expected" ] || fail "settings keys after the second instance: '$keys'"
grep -q 'Form' "$ini" && fail "the wizard's section came back"
[ "$(cat coffers.lst)" = $'B\r' ] || fail "coffer list after the second instance: '$(cat coffers.lst)'"
echo "load defaults: as expected"
