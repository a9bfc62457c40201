# Sourced by the process tests with the program and scripts/xsession as arguments: $work holds a
# copy of the program in prog/ and an empty data/ folder, and goes with the display on exit.
set -euo pipefail
exe=$1
. "$2"
work=$(mktemp -d)
trap 'xsession_stop; rm -rf "$work"' EXIT
mkdir -p "$work/prog" "$work/data"
cp "$exe" "$work/prog/snippary"

# Reports a failure and ends the program started as $app.
fail() { echo "FAIL: $*" >&2; kill "$app" 2>/dev/null || true; exit 1; }

# Waits for the main window and closes it through the window manager, so the normal shut-down runs.
close_main_window() {
    xsession_wait_window Snippary 30 || fail "main window did not appear"
    sleep 0.5
    wmctrl -c Snippary
}
