#!/usr/bin/env bash
# A plain configure (no option given) needs neither GoogleTest nor Google
# Benchmark: it must succeed with both made unfindable, while a configure
# that asks for the tests or the benchmarks must fail on the same terms,
# which shows that they are looked for only then.
#
#   plain_configure_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unfindable=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
failures=0

# options | configure succeeds (yes/no)
cases=(
  "|yes"
  "-DKESTRANE_BUILD_TESTS=ON|no"
  "-DKESTRANE_BUILD_BENCHMARKS=ON|no"
)
number=0
for row in "${cases[@]}"; do
  IFS='|' read -r options succeeds <<<"$row"
  dir=$work/$((++number))
  # shellcheck disable=SC2086  # a list of options
  if cmake -S "$source_dir" -B "$dir" -G Ninja "${unfindable[@]}" $options >"$dir.log" 2>&1; then
    outcome=yes
  else
    outcome=no
  fi
  if [ "$outcome" != "$succeeds" ]; then
    echo "FAIL: configure [${options:-no option}] with GoogleTest and Google Benchmark unfindable: succeeded $outcome, expected $succeeds" >&2
    cat "$dir.log" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "a plain configure needs neither GoogleTest nor Google Benchmark"
[ "$failures" -eq 0 ]
