# Shared by the split benchmarks (sourced, not run): the scratch folder and its
# source files, timing, checking the parts, and printing the figures.
# The sourcing script sets bench_name, root and source_bytes first.
# shellcheck shell=bash disable=SC2154

say() { printf '%s\n' "$*" >&2; }
die() {
  say "$bench_name: $*"
  exit 1
}

# Builds the given targets of one preset, quietly.
build_targets() {
  local preset=$1
  shift
  (cd "$root" && cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" --target "$@" >/dev/null) || die "$preset build failed"
}

# Configures a preset into a build folder of one's own and builds the given
# targets there, quietly.
build_preset_in() {
  local preset=$1 dir=$2
  shift 2
  (cd "$root" && cmake --preset "$preset" -B "$dir" >/dev/null &&
    cmake --build "$dir" --target "$@" >/dev/null) || die "$preset build in $dir failed"
}

# Makes $work on a real disk with room for the source and one run's output,
# removed on exit, interrupted or not; $src and $out live in it.
make_scratch() {
  local base=${BENCH_DIR:-$root/build} fstype need free
  mkdir -p "$base"
  fstype=$(stat -f -c %T "$base")
  case $fstype in tmpfs | ramfs) die "$base is on $fstype; set BENCH_DIR to a folder on a disk" ;; esac
  need=$((3 * source_bytes))
  free=$(df -B1 --output=avail "$base" | tail -n 1 | tr -d ' ')
  [ "$free" -ge "$need" ] || die "$base has $free bytes free, $need needed"
  work=$(mktemp -d "$base/$bench_name.XXXXXX")
  trap scratch_cleanup EXIT
  trap 'exit 130' INT TERM
  src=$work/source.bin
  out=$work/out
}
scratch_cleanup() {
  rm -rf "$work"
  if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}

# Random bytes with the zeros replaced: the engine shows each piece up to its
# first zero byte, so zero-free content (like text) is its costliest input.
# The small source is the first small_bytes of it.
make_sources() {
  local small=$1 small_bytes=$2
  say "making a 1 GiB source in $work..."
  head -c "$source_bytes" /dev/urandom | tr '\000' '\001' >"$src"
  head -c "$small_bytes" "$src" >"$small"
  sync                            # the source's own writeback out of the way
  cat "$src" "$small" >/dev/null  # page cache warm
}

# The window benchmarks need an X server: $DISPLAY, or else a private Xvfb,
# stopped on exit.
use_display() {
  if [ -z "${DISPLAY:-}" ]; then
    local display=:$((90 + RANDOM % 400))
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display
    for _ in $(seq 50); do xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break; sleep 0.1; done
  fi
  xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 || die "no X server on $DISPLAY"
}

# Wine sees the Unix root as drive Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# No sync here: it made run times swing by half on these machines; a deleted
# part has nothing left to write back anyway.
fresh_out() {
  rm -rf "$out"
  mkdir "$out"
}

now_ns() { date +%s%N; }

# Runs a command, prints its wall time in seconds.
time_cmd() {
  local t0 t1
  t0=$(now_ns)
  "$@"
  t1=$(now_ns)
  awk -v d=$((t1 - t0)) 'BEGIN { printf "%.6f", d / 1e9 }'
}

field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p"; }

# The parts must be the source cut in order; a fast wrong split means nothing.
# Part count and total size against what the benchmark's line says.
check_parts() {
  local line=$1 what=$2 parts bytes total
  parts=$(field parts <<<"$line")
  bytes=$(field bytes <<<"$line")
  [ "$(find "$out" -type f | wc -l)" -eq "$parts" ] || die "$what: wrong number of parts"
  # printf: awk's print writes sums past 2^31 in exponent form.
  total=$(find "$out" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f", s }')
  [ "$total" -eq "$bytes" ] || die "$what: parts hold $total bytes, source $bytes"
}
# Every part but the last holds exactly part_bytes.
check_part_sizes() {
  local parts=$1 part_bytes=$2 what=$3 k size
  for ((k = 1; k < parts; ++k)); do
    size=$(stat -c %s "$out/File_$k.txt") || die "$what: File_$k.txt missing"
    [ "$size" -eq "$part_bytes" ] || die "$what: File_$k.txt holds $size bytes, not $part_bytes"
  done
}
check_content() {
  local parts=$1 source=$2 what=$3 k
  for ((k = 1; k <= parts; ++k)); do cat "$out/File_$k.txt"; done | cmp -s - "$source" \
    || die "$what: parts differ from the source"
}

# The joined file ($out/joined) must be the source: its size every run, its
# bytes on the first.
check_joined() {
  local what=$1 size
  size=$(stat -c %s "$out/joined") || die "$what: no joined file"
  [ "$size" -eq "$source_bytes" ] || die "$what: joined $size bytes, not $source_bytes"
  if [ "$run" -eq 1 ]; then cmp -s "$out/joined" "$src" || die "$what: joined file differs"; fi
}

max() { if [ "$1" -gt "$2" ]; then echo "$1"; else echo "$2"; fi; }

# --- figures: every run of each kept, the best one reported -----------------
declare -A times
record() { times[$1]="${times[$1]:-} $2"; }

# Runs the given commands (function names) in turn, starting with the run-th
# one, so that over the runs each goes first as often as the others: whatever
# runs first after a different kind of job (Wine's, say) is measured a few
# per cent slower here, and a fixed order would charge that to one tool.
in_rotation() {
  local run=$1
  shift
  local count=$# i
  local tools=("$@")
  for ((i = 0; i < count; ++i)); do "${tools[(run - 1 + i) % count]}"; done
}
best() { tr ' ' '\n' <<<"${times[$1]}" | awk 'NF { if (b == "" || $1 < b) b = $1 } END { print b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# "ok" when a <= limit * b.
verdict() { awk -v a="$1" -v b="$2" -v l="$3" 'BEGIN { print (a <= l * b) ? "ok" : "OVER" }'; }

show_time() { printf '  %-38s %8.3f s   (runs:%s)\n' "$1" "$(best "$2")" "${times[$2]}"; }
show_ratio() { printf '  %-38s %8s\n' "$1" "$2"; }
show_target() { printf '  %-38s %8s   target <= %s  %s\n' "$1" "$2" "$3" "$4"; }

kib() { echo $(($1 / 1024)); }
# Label, small-file peak, large-file peak.
show_memory() {
  printf '  %-38s %8s KiB / %s KiB   ratio %s (flat: about 1)\n' "$1" \
    "$(kib "$2")" "$(kib "$3")" "$(ratio "$3" "$2")"
}

# Each run's a / b, and their median: drift between runs cancels in a pair.
paired() {
  local -a a b
  local k
  read -ra a <<<"${times[$1]}"
  read -ra b <<<"${times[$2]}"
  for k in "${!a[@]}"; do awk -v x="${a[$k]}" -v y="${b[$k]}" 'BEGIN { printf "%.2f\n", x / y }'; done
}
paired_median() {
  paired "$1" "$2" | sort -n | awk '{ v[NR] = $1 } END {
    printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# Label, a, b, target: the median of the same-run ratios against the target,
# each run's ratio beside it.
show_paired() {
  local list median
  list=$(paired "$2" "$3" | tr '\n' ' ')
  median=$(paired_median "$2" "$3")
  printf '  %-38s %8s   target <= %s  %s   (runs: %s)\n' "$1" "$median" "$4" \
    "$(awk -v m="$median" -v l="$4" 'BEGIN { print (m <= l) ? "ok" : "OVER" }')" "${list% }"
}

# The median of a figure's runs.
median_of() {
  tr ' ' '\n' <<<"${times[$1]}" | awk 'NF' | sort -n | awk '{ v[NR] = $1 } END {
    printf "%.6f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# Label, figure: its best and median run, every run beside them.
show_time_median() {
  printf '  %-40s %8.3f s  median %8.3f s   (runs:%s)\n' "$1" "$(best "$2")" \
    "$(median_of "$2")" "${times[$2]}"
}
# Records, as figure $1, each run's sum of figures $2 and $3 (same run, same
# place in their lists): a cost made of two steps timed apart.
record_sums() {
  local -a a b
  local k
  read -ra a <<<"${times[$2]}"
  read -ra b <<<"${times[$3]}"
  times[$1]=""
  for k in "${!a[@]}"; do
    record "$1" "$(awk -v x="${a[$k]}" -v y="${b[$k]}" 'BEGIN { printf "%.6f", x + y }')"
  done
}
