#!/usr/bin/env bash
# The item list at 1k, 10k, 100k and 1M entries (build first: scripts/build). Every figure comes
# from a fresh process, A and B in turn, and is printed as median [min-max] beside its floor.
# SIZES and RUNS may be set, e.g. SIZES="100000" RUNS=9 bench/run-list-bench.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench=${BUILD_DIR:-$root/build}/bench/list_bench
exec python3 - "$bench" "${SIZES:-1000 10000 100000 1000000}" "${RUNS:-5}" <<'PY'
import statistics, subprocess, sys

bench, sizes, runs = sys.argv[1], [int(s) for s in sys.argv[2].split()], int(sys.argv[3])

def once(*args):
    out = subprocess.run([bench, *map(str, args)], capture_output=True, text=True, check=True).stdout
    return {k.strip(): float(v) for k, v in (l.split(":", 1) for l in out.splitlines() if ":" in l)}

def alternate(a, b, n):
    got_a, got_b = [], []
    for _ in range(n):
        got_a.append(once(*a))
        got_b.append(once(*b))
    return got_a, got_b

def fig(values, unit="ms"):
    return f"{statistics.median(values):.1f} {unit} [{min(values):.1f}-{max(values):.1f}]"

for n in sizes:
    reps = runs if n < 1_000_000 else max(3, runs // 2)
    print(f"== {n:,} items ({reps} runs each)")
    load, sv = alternate(("load", n), ("floor-sv", n), reps)
    _, qs = alternate(("floor-sv", n), ("floor-qstring", n), reps)
    ratio = [a["ms"] / b["ms"] for a, b in zip(load, sv)]
    print(f"load:  LoadCofferData {fig([r['ms'] for r in load])}, read()+string_view {fig([r['ms'] for r in sv])}, "
          f"+QString per field {fig([r['ms'] for r in qs])}; ratio {fig(ratio, 'x')} (goal <= 3x)")
    start, empty = alternate(("start", n), ("start", 0), reps)
    delta = [a["ms"] - b["ms"] for a, b in zip(start, empty)]
    goal = "+300 ms" if n < 1_000_000 else "+3000 ms"
    print(f"start: {fig([r['ms'] for r in start])}, empty folder {fig([r['ms'] for r in empty])}; "
          f"difference {fig(delta)} (goal <= {goal}; the first paint alone {fig([r['first paint ms'] for r in start])})")
    mgoal = "< 110 MB" if n < 1_000_000 else "<= 600 MB"
    print(f"memory: peak {fig([r['peak MB'] for r in start], 'MB')}, empty folder {fig([r['peak MB'] for r in empty], 'MB')} "
          f"(goal {mgoal} at 100k / 1M)")
    close, floor = alternate(("close", n), ("floor-close", n), reps)
    cratio = [a["ms"] / b["ms"] for a, b in zip(close, floor)]
    cgoal = "<= 2x" if n < 1_000_000 else "<= 1000 ms"
    print(f"close: FormClose {fig([r['ms'] for r in close])}, temporary file+fsync+rename {fig([r['ms'] for r in floor])}; "
          f"ratio {fig(cratio, 'x')} (goal {cgoal})")
    fresh, floor = alternate(("close-unsettled", n), ("floor-close-unsettled", n), reps)
    fratio = [a["ms"] / b["ms"] for a, b in zip(fresh, floor)]
    print(f"close of an index written just before the load (every byte compared): FormClose {fig([r['ms'] for r in fresh])}, "
          f"floor {fig([r['ms'] for r in floor])}; ratio {fig(fratio, 'x')}")

out = subprocess.run([bench, "find"], capture_output=True, text=True, check=True).stdout
rows = [l.split(":") for l in out.splitlines() if ":" in l]
by = {}
for k, v in rows:
    by.setdefault(k.strip(), []).append(float(v))
print(f"== find in a 10 MB item (5 rounds): first FindFind after opening {fig(by['after open ms'])}, "
      f"after an edit {fig(by['after edit ms'])}, QString::indexOf {fig(by['indexOf ms'])} (goal <= 30 ms)")
PY
