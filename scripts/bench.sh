#!/usr/bin/env bash
# Builds the benchmarks and prints every performance figure beside its
# baseline, measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF -DTARNWICK_BENCHMARKS=ON >/dev/null
cmake --build build-bench -j"$(nproc)" --target output_bench door_bench process_bench records_bench tarnwick
echo "== output paths (1 MiB of the shared ANSI art; bytes_per_second, wall time for the lines) =="
build-bench/output_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_format=console 2>/dev/null | grep -E "median|Benchmark|---"
echo "== the display as whole processes: 1 MiB as MLOGON.ASC, against cat to the same endpoint (medians) =="
build-bench/process_bench 9
echo "== a save's records into archives of 100, 1,000 and 10,000 entries (the ratio is the figure) =="
build-bench/records_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_format=console 2>/dev/null | grep -E "median|Benchmark|---"
echo "== whole door =="
build-bench/door_bench "$@"
