# Sourced by the run-*-bench.sh scripts with the benchmark's name: run_bench runs the built
# benchmark (build first: scripts/build) with its JSON results written to $out.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench=${BUILD_DIR:-$root/build}/bench/$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
run_bench() { "$bench" --benchmark_format=console --benchmark_out="$out" --benchmark_out_format=json "$@"; }
