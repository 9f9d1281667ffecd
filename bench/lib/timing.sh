# Timing helpers the benchmark scripts share (sourced, not run): both sides of
# a ratio are timed by the same function, the same number of runs (RUNS), and
# the best run is kept.

now_ns() { date +%s%N; }

# Best wall time in seconds of RUNS runs of the command; a failing run still counts.
best_of() {
  best_of_prepared true "$@"
}

# The same, with `prepare` run untimed before each run.
best_of_prepared() {
  local prepare=$1 best="" start end took
  shift
  for ((i = 0; i < RUNS; i++)); do
    $prepare
    start=$(now_ns)
    "$@" >/dev/null 2>&1 || true
    end=$(now_ns)
    took=$((end - start))
    if [[ -z "$best" || $took -lt $best ]]; then best=$took; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Peak resident memory in KiB of one run of the command (GNU time).
peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
