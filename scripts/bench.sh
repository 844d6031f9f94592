#!/usr/bin/env bash
# Builds the benchmarks and prints every performance figure beside its
# floor, measured in the same run; then the README's Performance table made
# of those figures, with the machine it ran on and the date. RUNS=3 runs the
# whole set three times, a table each. Arguments go to door_bench (a part:
# startup, echo, idle, load).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF -DTARNWICK_BENCHMARKS=ON >/dev/null
cmake --build build-bench -j"${JOBS:-$(nproc)}" --target output_bench door_bench process_bench records_bench tarnwick
rows=$(mktemp /tmp/tarnwick-bench-rows-XXXXXX)
trap 'rm -f "$rows"' EXIT
# Each program's own report, and its rows kept for the table.
keep() { "$@" | tee -a "$rows" | grep -av $'^row\t' || true; }
for run in $(seq "${RUNS:-1}"); do
    : >"$rows"
    echo "== output paths (1 MiB of the shared ANSI art; medians of 3) =="
    keep build-bench/output_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
    echo "== the display as whole processes: 1 MiB as MLOGON.ASC, against cat to the same endpoint (medians) =="
    keep build-bench/process_bench 9
    echo "== a save's records into archives of 100, 1,000 and 10,000 entries; the sysop's say =="
    keep build-bench/records_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
    # The same in memory, where no flush to the disk hides what grows with the archive.
    if [ -d /dev/shm ]; then
        TARNWICK_BENCH_DIR=/dev/shm keep build-bench/records_bench --benchmark_filter='SaveIntoArchive/100/'
    fi
    echo "== whole door =="
    keep build-bench/door_bench "$@"
    cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
    echo
    echo "== the Performance table, run $run: $(nproc) cores of ${cpu:-an unknown processor}, $(date -u +%Y-%m-%d) =="
    echo "| Figure | Tarnwick | Floor in the same run | Ratio |"
    echo "|---|---|---|---|"
    sed -n $'s/^.*row\t//p' "$rows" | awk -F'\t' '{ printf "| %s | %s | %s | %s |\n", $1, $2, $3, $4 }'
    echo
done
