#!/usr/bin/env bash
# Starts snippary with the argument "settings" in a prepared folder: the settings dialog opens by
# itself after the splash and the restored notice follows. "Settings" in another letter case, or
# "settings" as argument 2, is an ordinary start.
set -euo pipefail
exe=$1
. "$2"
work=$(mktemp -d)
app=
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; xsession_stop; rm -rf "$work"' EXIT
mkdir -p "$work/prog" "$work/data"
cp "$exe" "$work/prog/snippary"
cd "$work/data"
printf 'A\r\n' >coffers.lst
printf 'One~Ann~C~1/1/01~coffers\\A\\One.cci\r\n' >A.cdb
xsession_start
fail() { echo "FAIL: $*" >&2; exit 1; }
# Any window with this exact title, dialogs included.
has_window() { wmctrl -l 2>/dev/null | awk '{ $1=$2=$3=""; sub(/^ +/, ""); print }' | grep -qx -- "$1"; }
finish() {
    wmctrl -c Snippary
    local status=0
    wait "$app" || status=$?
    app=
    [ $status -eq 0 ] || fail "$1: snippary exited with status $status"
}

# The restart: dialog, then the notice above it.
timeout 60 "$work/prog/snippary" settings &
app=$!
start=$(date +%s%N)
xsession_wait_window Settings 30 100 || fail "the settings dialog did not open"
opened=$(( ($(date +%s%N) - start) / 1000000 ))
[ $opened -ge 2000 ] || fail "the settings dialog opened ${opened} ms after the start, before the splash ended"
xsession_wait_window Done 10 100 || fail "no restored notice"
sleep 0.3
xdotool key Return
for _ in $(seq 1 50); do has_window Done || break; sleep 0.1; done
has_window Done && fail "the notice did not close"
has_window Settings || fail "the settings dialog closed with the notice"
# The window manager's close is "Cancel".
wmctrl -c Settings
for _ in $(seq 1 50); do has_window Settings || break; sleep 0.1; done
has_window Settings && fail "the settings dialog did not close"
finish restart
tr -d '\r' <"$work/prog/snippary.ini" | grep -q '^FontName=' && fail "Cancel wrote the settings"

# Ordinary starts.
for args in "Settings" "x settings"; do
    # shellcheck disable=SC2086
    timeout 60 "$work/prog/snippary" $args &
    app=$!
    xsession_wait_window Snippary 30 || fail "'$args': no main window"
    sleep 3
    has_window Settings && fail "'$args' opened the settings dialog"
    finish "'$args'"
done
echo "settings start: as expected"
