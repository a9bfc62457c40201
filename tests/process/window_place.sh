#!/usr/bin/env bash
# Starts snippary twice with a stored window place under a real window manager and checks that the
# frame's outer top-left sits at the stored point and that a close without a move stores it back;
# then once with a place off every screen, which brings the whole title bar onto the screen.
# A real display: the offscreen platform of the other tests would place no frame at all.
unset QT_QPA_PLATFORM
. "$(dirname "$0")/session.sh"
ini="$work/prog/snippary.ini"
printf '[Settings]\r\nWinLeft=100\r\nWinTop=120\r\n' >"$ini"
xsession_start
cd "$work/data"

setting() { tr -d '\r' <"$ini" | sed -n "s/^$1=//p"; }
for run in 1 2 off; do
    [ $run = off ] && printf '[Settings]\r\nWinLeft=50000\r\nWinTop=-40000\r\n' >"$ini"
    timeout 60 "$work/prog/snippary" &
    app=$!
    fail() { echo "FAIL (run $run): $*" >&2; kill "$app" 2>/dev/null || true; exit 1; }
    xsession_wait_window Snippary 30 || fail "main window did not appear"
    sleep 1
    id=$(xdotool search --onlyvisible --name '^Snippary$' | while read -r w; do
        width=$(xwininfo -id "$w" | sed -n 's/^ *Width: //p')
        [ "$width" -gt 400 ] && echo "$w" && break
    done)
    [ -n "$id" ] || fail "no window id"
    cx=$(xwininfo -id "$id" | sed -n 's/^ *Absolute upper-left X: *//p')
    cy=$(xwininfo -id "$id" | sed -n 's/^ *Absolute upper-left Y: *//p')
    read -r fl _ ft _ < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    [ "$ft" -gt 0 ] || fail "the window manager drew no title bar"
    if [ $run = off ]; then
        read -r sw sh < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) .*/\1 \2/p')
        width=$(xwininfo -id "$id" | sed -n 's/^ *Width: //p')
        # The frame's border may stand out past the edge; the title bar may not.
        [ $((cx - fl)) -ge 0 ] && [ $((cy - ft)) -ge 0 ] && [ $((cx + width)) -le "$((sw + fl))" ] && [ "$cy" -le "$sh" ] ||
            fail "title bar at $((cx - fl)),$((cy - ft)), width $width, not on the ${sw}x$sh screen"
        wmctrl -c Snippary
        wait "$app" || fail "snippary exited with status $?"
        continue
    fi
    [ $((cx - fl)) -eq 100 ] && [ $((cy - ft)) -eq 120 ] ||
        fail "frame at $((cx - fl)),$((cy - ft)) (client $cx,$cy), stored 100,120"
    wmctrl -c Snippary
    status=0
    wait "$app" || status=$?
    [ $status -eq 0 ] || fail "snippary exited with status $status"
    [ "$(setting WinLeft),$(setting WinTop)" = "100,120" ] ||
        fail "stored $(setting WinLeft),$(setting WinTop) after a close without a move"
done
echo "window place: kept, and brought onto the screen from off it"
