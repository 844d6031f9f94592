#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each of them for
# FUZZ_SECONDS (default 30) on a copy of its committed seed corpus, JOBS of
# them at a time (default: every core). Give target names to run only those;
# FUZZ_SECONDS=14400 runs them for hours.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
seconds=${FUZZ_SECONDS:-30}
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARNWICK_FUZZ=ON -DTARNWICK_TESTS=OFF >/dev/null
jobs=${JOBS:-$(nproc)}
cmake --build build-fuzz -j"$jobs"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(doorsys config recall display ansi colourcodes telnet utf8 editor render archive pending
    options linespec drives current png language ini optionwords publishpending pruned wordlist archiveindex)
work=$(mktemp -d /tmp/tarnwick-fuzz-XXXXXX)
bin="$PWD/build-fuzz"
pids=()
results=()
finished=0
# Waits for the oldest target still running, keeping its exit status.
wait_oldest() {
    if wait "${pids[$finished]}"; then results[$finished]=0; else results[$finished]=1; fi
    finished=$((finished + 1))
}
for t in "${targets[@]}"; do
    while [ $((${#pids[@]} - finished)) -ge "$jobs" ]; do wait_oldest; done
    mkdir -p "$work/$t"
    cp testing/fuzz/corpus/"$t"/* "$work/$t"/
    max_len=4096
    [ "$t" = recall ] && max_len=26000
    (cd "$work" && exec "$bin/fuzz_$t" -max_total_time="$seconds" -max_len=$max_len \
        -timeout=10 -print_final_stats=1 "$work/$t" >"$work/$t.log" 2>&1) &
    pids+=($!)
done
while [ "$finished" -lt "${#pids[@]}" ]; do wait_oldest; done
status=0
for i in "${!targets[@]}"; do
    if [ "${results[$i]}" -eq 0 ]; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/${targets[$i]}.log" | grep -o '[0-9]*$' || true)
        echo "fuzz ${targets[$i]}: ok, ${runs:-?} runs in ${seconds}s"
    else
        echo "fuzz ${targets[$i]}: FAILED, see below"
        tail -n 40 "$work/${targets[$i]}.log"
        status=1
    fi
done
[ $status -eq 0 ] && rm -rf "$work"
exit $status
