#!/usr/bin/env bash
# Runs the find and print benchmarks (build first: scripts/build) and prints the ratios.
. "$(dirname "$0")/bench-run.sh" print_find_bench
run_bench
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
