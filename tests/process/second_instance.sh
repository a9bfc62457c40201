#!/usr/bin/env bash
# Two starts in one working folder: the second says so in a box and ends, and the first runs on
# with its files as they were. Killed as by a crash, the first leaves its lock file behind, and
# that keeps no later start out.
unset QT_QPA_PLATFORM
. "$(dirname "$0")/session.sh"
first=
second=
trap 'for p in $first $second; do kill "$p" 2>/dev/null || true; done; xsession_stop; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
titles() { wmctrl -l 2>/dev/null | awk '{ $1=$2=$3=""; sub(/^ +/, ""); print }'; }
xsession_start
cd "$work/data"
mkdir -p coffers/A
printf 'A\r\n' >coffers.lst
printf 'One~Ann~C~1/1/01~coffers\\A\\One.cci\r\n' >A.cdb
printf 'int one;\r\n' >coffers/A/One.cci

timeout 90 "$work/prog/snippary" &
first=$!
xsession_wait_window Snippary 30 || fail "no main window"
sleep 0.5

timeout 60 "$work/prog/snippary" &
second=$!
xsession_wait_window "Already Running" 30 0 || fail "the second start showed no box"
[ "$(titles | grep -cx Snippary)" -eq 1 ] || fail "a second main window: $(titles | tr '\n' '|')"
wmctrl -a "Already Running"
sleep 0.3
xdotool key Return
status=0
wait "$second" || status=$?
second=
[ $status -eq 0 ] || fail "the second start ended with status $status"
kill -0 "$first" 2>/dev/null || fail "the first instance ended"
[ "$(cat coffers.lst)" = $'A\r' ] || fail "coffer list: '$(cat coffers.lst)'"

# The lock file names the process that holds it (the first is the timeout around it).
holder=$(head -n1 snippary.lock)
[ "$(readlink "/proc/$holder/exe")" = "$work/prog/snippary" ] || fail "the lock names process $holder"
kill -9 "$holder"
wait "$first" 2>/dev/null || true
first=
[ -e snippary.lock ] || fail "the killed instance left no lock file"
timeout 60 "$work/prog/snippary" &
first=$!
xsession_wait_window Snippary 30 || fail "after a crash, the next start showed no main window"
titles | grep -qx "Already Running" && fail "after a crash, the next start was refused"
sleep 0.5
wmctrl -c Snippary
status=0
wait "$first" || status=$?
first=
[ $status -eq 0 ] || fail "snippary exited with status $status"
[ ! -e snippary.lock ] || fail "a lock file stayed after a normal end"
echo "second instance: refused, and a crash leaves nothing stuck"
