#!/usr/bin/env bash
# The extraction benchmarks of a Windows build, run under Wine. For
# information only: Wine is not Windows, but the code it runs is the very
# code Windows would run (the PCRE2 JIT included).
#   scripts/windows-bench.sh [BUILD]      (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), Windows build under $(bash scripts/wine-run.sh --version)"
for bench in extraction_bench regex_bench; do
  bash scripts/wine-run.sh "$build/bench/$bench.exe" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_display_aggregates_only=true 2>/dev/null |
    tr -d '\r' | grep -E '^(Benchmark|-+$|BM_.*_median)'
done
