#!/usr/bin/env bash
# Starts snippary in an empty working folder, closes its main window through the window manager
# (so the normal shut-down runs) and checks the files it leaves behind.
# A real display: the offscreen platform of the in-process tests must not carry over.
unset QT_QPA_PLATFORM
. "$(dirname "$0")/session.sh"
xsession_start
cd "$work/data"
# The timeout bounds the run should the window never close.
timeout 60 "$work/prog/snippary" &
app=$!
close_main_window
status=0
wait "$app" || status=$?
[ $status -eq 124 ] && fail "snippary did not end after its window was closed"
[ $status -eq 0 ] || fail "snippary exited with status $status"

[ -d coffers ] || fail "no coffers folder"
[ -f coffers.lst ] && [ ! -s coffers.lst ] || fail "coffers.lst missing or not empty"
ls ./*.cdb >/dev/null 2>&1 && fail "an index file was written without a coffer"
ini="$work/prog/snippary.ini"
[ -f "$ini" ] || fail "no settings file beside the program"
keys=$(tr -d '\r' <"$ini" | sed -n 's/=.*//p' | tr '\n' ' ')
expected="VisToolbar WinLeft WinTop LeftSide ToolsDock MenuDock ToolsDockRow ToolsDockPos MenuDockRow MenuDockPos "
[ "$keys" = "$expected" ] || fail "settings keys: '$keys'"
grep -q $'^\\[Settings\\]\r$' "$ini" || fail "no [Settings] section with CR LF"
echo "first run: files as expected"
