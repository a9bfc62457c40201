#!/usr/bin/env bash
# Runs the coffer benchmarks (build first: scripts/build) and prints the ratios to their plain baselines.
. "$(dirname "$0")/bench-run.sh" coffer_bench
run_bench
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
plain = runs["BM_PlainReadAndSplit"]["real_time"]
load = runs["BM_LoadCofferData"]["real_time"]
print(f"LoadCofferData / plain read-and-split: {load / plain:.1f}x (goal <= 10x)")
close, write = runs["BM_FormClose100k"]["real_time"], runs["BM_PlainAtomicWrite"]["real_time"]
print(f"shut-down with 100,000 items: {close:.0f} ms, plain atomic write of the index: {write:.0f} ms, "
      f"{close / write:.1f}x (goal <= 3x)")
print(f"start-up after the splash, 10,000 items: {runs['BM_StartupAfterSplash10k']['real_time']:.0f} ms (goal < 300 ms)")
PY
"$bench" --peak-memory
echo "(goal: peak memory < 150 MB with 100,000 items)"
