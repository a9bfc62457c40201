#!/usr/bin/env bash
# Builds and runs the download benchmark (needs python3 and curl; traffic stays on 127.0.0.1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" --target download_bench >/dev/null
exec "$build/bench/download_bench" "$@"
