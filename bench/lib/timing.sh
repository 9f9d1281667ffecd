# Timing helpers the benchmark scripts share (sourced, not run). Both sides of
# a ratio are timed by the same function in pairs: one untimed warm-up run of
# each, then RUNS pairs, the order within a pair swapped every pair so that
# neither side always runs on caches the other just warmed. Each side's time
# is the median of its runs and each ratio the median of the pairs' ratios,
# so one slow run on a shared machine moves neither. A pinned pair holds both
# sides, and every process they start, to one core (BENCH_CPU).

RUNS=${RUNS:-5}
# The first core this shell may run on.
BENCH_CPU=${BENCH_CPU:-$(sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)}
CORES=$(nproc)

now_ns() { date +%s%N; }

# median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# One run of the command: sets RUN_WALL and RUN_CPU (user + system of it and
# everything it started), in seconds. A failing run ends the benchmark.
timed_run() {
  local took TIMEFORMAT='%3R %3U %3S'
  took=$({ time "$@" >/dev/null 2>&1; } 2>&1) || { echo "FAILED: $*" >&2; exit 1; }
  took=${took##*$'\n'}
  read -r RUN_WALL user sys <<<"$took"
  RUN_CPU=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
}

# paired A B: the commands (functions without arguments) A and B timed in
# RUNS pairs. PREPARE, when set, names a function run untimed before every
# run of either. Sets A_WALL A_CPU B_WALL B_CPU (medians, seconds), RATIO
# (median of A/B wall times of the pairs) and CPU_RATIO (the same of CPU time).
paired() {
  local a=$1 b=$2 prepare=${PREPARE:-true} i first second
  local -a aw=() ac=() bw=() bc=() rw=() rc=()
  $prepare; timed_run "$a"
  $prepare; timed_run "$b"
  for ((i = 0; i < RUNS; i++)); do
    if ((i % 2)); then first=$b second=$a; else first=$a second=$b; fi
    local w1 c1
    $prepare; timed_run "$first"; w1=$RUN_WALL c1=$RUN_CPU
    $prepare; timed_run "$second"
    if [[ $first == "$a" ]]; then
      aw+=("$w1") ac+=("$c1") bw+=("$RUN_WALL") bc+=("$RUN_CPU")
    else
      bw+=("$w1") bc+=("$c1") aw+=("$RUN_WALL") ac+=("$RUN_CPU")
    fi
    rw+=("$(ratio "${aw[-1]}" "${bw[-1]}")") rc+=("$(ratio "${ac[-1]}" "${bc[-1]}")")
  done
  A_WALL=$(median "${aw[@]}") A_CPU=$(median "${ac[@]}")
  B_WALL=$(median "${bw[@]}") B_CPU=$(median "${bc[@]}")
  RATIO=$(median "${rw[@]}") CPU_RATIO=$(median "${rc[@]}")
}

# The same with both sides held to the core BENCH_CPU.
pinned_paired() {
  local out
  out=$(mktemp)
  (
    taskset -pc "$BENCH_CPU" "$BASHPID" >/dev/null
    paired "$@"
    printf 'A_WALL=%q A_CPU=%q B_WALL=%q B_CPU=%q RATIO=%q CPU_RATIO=%q\n' \
      "$A_WALL" "$A_CPU" "$B_WALL" "$B_CPU" "$RATIO" "$CPU_RATIO" >"$out"
  ) || { rm -f "$out"; exit 1; }
  . "$out"
  rm -f "$out"
}

# report "what A is" "what B is" [target]: the last pair's figures.
report() {
  printf '  %-44s %8.3fs  cpu %8.3fs\n' "$1" "$A_WALL" "$A_CPU"
  printf '  %-44s %8.3fs  cpu %8.3fs\n' "$2" "$B_WALL" "$B_CPU"
  printf '  %-44s %8s   cpu %8s%s\n' "ratio (median of $RUNS pairs)" "$RATIO" "$CPU_RATIO" "${3:+   (target $3)}"
}

# Peak resident memory in KiB of one run of the command (GNU time).
peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

# The batch size that gives each of the reference's $CORES processes an even
# share of COUNT arguments (xargs still cuts a batch the command line cannot hold).
even_batch() { echo $(( ($1 + CORES - 1) / CORES )); }
