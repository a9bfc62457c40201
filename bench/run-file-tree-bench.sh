#!/usr/bin/env bash
# A folder of FILES files (100,000) shown in the file browser and in the open dialog while another
# thread deletes every other file and then makes them again (build first: scripts/build). Every
# figure comes from a fresh process and is printed as median [min-max]; RUNS (3) may be set, and
# BENCH names another build of file_tree_bench to compare with.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench=${BENCH:-${BUILD_DIR:-$root/build}/bench/file_tree_bench}
exec python3 - "$bench" "${FILES:-100000}" "${RUNS:-3}" <<'PY'
import statistics, subprocess, sys

bench, files, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])

def once(*args):
    out = subprocess.run([bench, *args], capture_output=True, text=True, check=True).stdout
    return {k.strip(): float(v) for k, v in (l.split(":", 1) for l in out.splitlines() if ":" in l)}

def fig(values):
    return f"{statistics.median(values):.0f} ms [{min(values):.0f}-{max(values):.0f}]"

floor = [once("floor", files)["one pass ms"] for _ in range(runs)]
print(f"one pass over the folder (readdir, a QString a name): {fig(floor)}")
for mode in ("browser", "dialog"):
    got = [once(mode, files) for _ in range(runs)]
    for phase in ("delete", "make"):
        print(f"{mode:8} {phase:6}: shown {fig([g[phase + ' settle ms'] for g in got])} after the last change, "
              f"GUI thread {fig([g[phase + ' gui cpu ms'] for g in got])}, "
              f"longest hold {fig([g[phase + ' longest stall ms'] for g in got])}")
PY
