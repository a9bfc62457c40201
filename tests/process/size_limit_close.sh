#!/usr/bin/env bash
# Starts snippary under a file-size limit smaller than its coffer's index and closes it through
# the window manager: the failed index write must show an error box, not end the program by a
# signal, and the index on disk must stay whole. The limit is set, the signal left as it is.
. "$(dirname "$0")/session.sh"
mkdir -p "$work/data/coffers/Big"
cd "$work/data"
printf 'Big\r\n' >coffers.lst
# Lone LF line ends: the close writes CR LF, so the index really has to be written again.
for i in $(seq 1 200); do printf 'Item %03d~me~C~12/31/01~coffers\\Big\\Item %03d.cci\n' "$i" "$i"; done >Big.cdb
cp Big.cdb Big.cdb.orig
xsession_start
# 4 blocks: far below the index's size, well above what the start needs to write.
(ulimit -f 4 && exec timeout 60 "$work/prog/snippary") &
app=$!
close_main_window
boxes=0
for _ in $(seq 1 100); do
    kill -0 "$app" 2>/dev/null || break
    boxes=$(wmctrl -l | awk '{$1=$2=$3=""; sub(/^ +/, ""); print}' | grep -cx Snippary || true)
    [ "$boxes" -ge 2 ] && break
    sleep 0.1
done
if ! kill -0 "$app" 2>/dev/null; then
    status=0
    wait "$app" || status=$?
    fail "snippary ended with status $status when its index write hit the limit"
fi
[ "$boxes" -ge 2 ] || fail "no error box after the failed write"
xdotool key Return
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "snippary ended after the error box"
kill "$app"
wait "$app" 2>/dev/null || true
cmp -s Big.cdb Big.cdb.orig || fail "the index was changed by the failed write"
echo "size limit at close: error box, index kept"
