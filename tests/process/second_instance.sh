#!/usr/bin/env bash
# Two starts in one working folder: the second says so in a box and ends, and the first runs on
# with its files as they were, also in a folder that takes no new files (immutable for root,
# without write permission for anyone else). Killed as by a crash, the first leaves nothing that
# keeps a later start out.
unset QT_QPA_PLATFORM
. "$(dirname "$0")/session.sh"
first=
second=
refused=
unrefuse() {
    case $refused in
    immutable) chattr -i "$work/data" ;;
    mode) chmod 755 "$work/data" ;;
    esac
    refused=
}
trap 'for p in $first $second; do kill "$p" 2>/dev/null || true; done; unrefuse; xsession_stop; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
titles() { wmctrl -l 2>/dev/null | awk '{ $1=$2=$3=""; sub(/^ +/, ""); print }'; }
xsession_start
cd "$work/data"
mkdir -p coffers/A
printf 'A\r\n' >coffers.lst
printf 'One~Ann~C~1/1/01~coffers\\A\\One.cci\r\n' >A.cdb
printf 'int one;\r\n' >coffers/A/One.cci

# Starts the first instance, then a second one, which must say so and end while the first runs on.
second_start_is_refused() {
    local where=$1 status=0
    timeout 90 "$work/prog/snippary" &
    first=$!
    xsession_wait_window Snippary 30 || fail "$where: no main window"
    sleep 0.5
    timeout 60 "$work/prog/snippary" &
    second=$!
    xsession_wait_window "Already Running" 30 0 || fail "$where: the second start showed no box"
    [ "$(titles | grep -cx Snippary)" -eq 1 ] || fail "$where: a second main window: $(titles | tr '\n' '|')"
    wmctrl -a "Already Running"
    sleep 0.3
    xdotool key Return
    wait "$second" || status=$?
    second=
    [ $status -eq 0 ] || fail "$where: the second start ended with status $status"
    kill -0 "$first" 2>/dev/null || fail "$where: the first instance ended"
    [ "$(cat coffers.lst)" = $'A\r' ] || fail "$where: coffer list: '$(cat coffers.lst)'"
}

# Closes the first instance through its window, so its normal shut-down runs.
close_first() {
    local where=$1 status=0
    sleep 0.5
    wmctrl -c Snippary
    wait "$first" || status=$?
    first=
    [ $status -eq 0 ] || fail "$where: snippary exited with status $status"
}

second_start_is_refused "a folder that takes new files"
# The program itself runs under the timeout around it.
holder=$(ps -o pid= --ppid "$first" | tr -d ' ')
[ "$(readlink "/proc/$holder/exe")" = "$work/prog/snippary" ] || fail "process $holder is not snippary"
kill -9 "$holder"
wait "$first" 2>/dev/null || true
first=
timeout 60 "$work/prog/snippary" &
first=$!
xsession_wait_window Snippary 30 || fail "after a crash, the next start showed no main window"
titles | grep -qx "Already Running" && fail "after a crash, the next start was refused"
close_first "after a crash"
[ ! -e snippary.lock ] || fail "a lock file stayed after a normal end"

if [ "$(id -u)" -eq 0 ]; then
    chattr +i "$work/data" 2>/dev/null && refused=immutable
else
    chmod 555 "$work/data" && refused=mode
fi
if [ -z "$refused" ]; then
    echo "second instance: refused, and a crash leaves nothing stuck (no folder that takes no new files here)"
    exit 0
fi
touch "$work/data/new" 2>/dev/null && fail "the folder still takes new files"
second_start_is_refused "a folder that takes no new files"
close_first "a folder that takes no new files"
[ "$(cat coffers.lst)" = $'A\r' ] || fail "coffer list after the close in place: '$(cat coffers.lst)'"
unrefuse
echo "second instance: refused, also in a folder that takes no new files, and a crash leaves nothing stuck"
