#!/usr/bin/env bash
# Times the program's stream mode over the throughput corpus: one process
# reads every statement from standard input and writes every translation,
# as a batch job piping a file of statements through `kestrane -` would.
#
#   bench/stream_bench.sh [BUILD_DIR] [RUNS] [BUILDER...]
#
# BUILD_DIR defaults to build/, RUNS to 5, the builders to all four. For
# each builder it prints the median wall time of the runs, statements and
# input megabytes per second at that median, and the largest peak resident
# set of the runs (GNU time's accounting).
#
# The stream stops at the first statement that fails, so it reads the
# corpus in its --no-refusals form, in which the few constructs MySQL cannot
# express are written in a form it can; the corpus is otherwise the same.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
shift $(($# > 2 ? 2 : $#))
builders=("$@")
[ ${#builders[@]} -eq 0 ] && builders=(postgresql mysql tree type_view)

program=$build/kestrane
[ -x "$program" ] || { echo "no program at $program (build first: scripts/build $build --)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 1; }

corpus=$build/bench/corpus_stream.sql
mkdir -p "$build/bench"
if [ ! -f "$corpus" ] || [ "$root/bench/generate_corpus.py" -nt "$corpus" ]; then
  python3 "$root/bench/generate_corpus.py" --no-refusals "$corpus"
fi
bytes=$(wc -c < "$corpus")
# Statements are the paragraphs of the corpus.
statements=$(awk 'BEGIN { RS = "" } END { print NR }' "$corpus")

printf '%-11s %10s %12s %8s %10s\n' builder "median s" statements/s MB/s "peak MiB"
for builder in "${builders[@]}"; do
  # One run checked in full: every statement translated, the run ended by
  # the end of the input.
  answers=$("$program" --"$builder" - < "$corpus" | tail -n 1)
  if [ "$answers" != "Thank you for using kestrane!" ]; then
    echo "$builder: the stream stopped early: $answers" >&2
    exit 1
  fi
  times=()
  peak=0
  for _ in $(seq "$runs"); do
    # GNU time for the peak resident set; the wall time from the shell's
    # microsecond clock, as GNU time's own counts only hundredths.
    started=$EPOCHREALTIME
    rss=$({ /usr/bin/time -f '%M' "$program" --"$builder" - < "$corpus" > /dev/null; } 2>&1)
    ended=$EPOCHREALTIME
    times+=("$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.6f", b - a }')")
    [ "$rss" -gt "$peak" ] && peak=$rss
  done
  median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }')
  awk -v b="$builder" -v m="$median" -v s="$statements" -v n="$bytes" -v p="$peak" \
    'BEGIN { printf "%-11s %10.3f %12.0f %8.1f %10.1f\n", b, m, (m > 0 ? s / m : 0), (m > 0 ? n / m / 1e6 : 0), p / 1024 }'
done
