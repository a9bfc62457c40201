#!/usr/bin/env bash
# Installs the build into an empty folder and starts the installed program there, as a user of the
# install would: both programs must lie side by side, and the folder must be one the program runs in.
unset QT_QPA_PLATFORM
set -euo pipefail
build=$1
. "$2"
prefix=$(mktemp -d)
trap 'xsession_stop; rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; kill "${app:-}" 2>/dev/null || true; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "the install failed"
[ -x "$prefix/snippary" ] || fail "no snippary in the install folder"
[ -x "$prefix/update.exe" ] || fail "no update.exe beside snippary"

xsession_start
cd "$prefix"
timeout 60 ./snippary &
app=$!
xsession_wait_window Snippary 30 || fail "the installed program showed no main window"
sleep 0.5
wmctrl -c Snippary
status=0
wait "$app" || status=$?
[ $status -eq 0 ] || fail "the installed program exited with status $status"
[ -f snippary.ini ] || fail "no settings file beside the installed program"
[ -f coffers.lst ] || fail "no coffer list in the install folder"
echo "install: a folder that runs"
