#!/usr/bin/env bash
# Runs the find and print benchmarks (build first: scripts/build) and prints the ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${BUILD_DIR:-$root/build}/bench/print_find_bench
out=$(mktemp)
"$bench" --benchmark_format=console --benchmark_out="$out" --benchmark_out_format=json
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
plain = runs["BM_PlainIndexOf10MB"]["real_time"]
find = runs["BM_FindFind10MB"]["real_time"]
print(f"FindFind in 10 MB / plain QString::indexOf: {find / plain:.2f}x (goal <= 2x)")
print(f"first FindFind after an edit: {runs['BM_FindFindAfterEdit10MB']['real_time']:.0f} ms")
ours = runs["BM_PrintCurrentItem10kLines"]["real_time"]
qt = runs["BM_QTextDocumentPrint10kLines"]["real_time"]
print(f"printing 10,000 lines to PDF: {ours:.0f} ms, QTextDocument::print {qt:.0f} ms ({ours / qt:.2f}x)")
PY
rm -f "$out"
