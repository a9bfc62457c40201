#!/usr/bin/env bash
# Runs the editor benchmarks (build first: scripts/build) and prints them beside the bare editor.
# Extra arguments go to the benchmark (e.g. --benchmark_filter=oneLine:0 to skip the slow one-line runs).
. "$(dirname "$0")/bench-run.sh" editor_bench
run_bench "$@" 2>&1 | grep -v propagateSizeHints
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
def show(what, ours, bare, goal):
    if ours in runs and bare in runs:
        print(f"{what}: {runs[ours]:.1f} ms, bare QPlainTextEdit {runs[bare]:.1f} ms, "
              f"{runs[ours] / runs[bare]:.1f}x ({goal})")
show("open 5 MB, 70,000 lines", "BM_OpenItem/oneLine:0", "BM_BareSetPlainText/oneLine:0", "goal <= 2x")
show("first open in a new window", "BM_FirstOpen/oneLine:0", "BM_BareFirstSetPlainText/oneLine:0", "goal <= 2x")
show("open 3 MB on one line", "BM_OpenItem/oneLine:1", "BM_BareSetPlainText/oneLine:1", "")
show("key press, 3 MB on one line", "BM_KeyPress/oneLine:1", "BM_BareKeyPress/oneLine:1", "goal < 100 ms")
PY
