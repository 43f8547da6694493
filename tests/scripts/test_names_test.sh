#!/usr/bin/env bash
# Every case of a parameterised suite is named from its data, in GoogleTest's
# name and in the value it prints (which CTest shows too): a bare index
# (Suite.Test/3) says nothing, and GoogleTest's fallback for a value it
# cannot print, "24-byte object <D0-3E ...>", holds pointer bytes that change
# with every build.
#
#   test_names_test.sh TEST_PROGRAM
set -uo pipefail
if ! list=$("$1" --gtest_list_tests); then
  echo "FAIL: $1 --gtest_list_tests failed" >&2
  exit 1
fi
parameterised=$(grep -c '# GetParam() = ' <<<"$list")
unnamed=$(grep -E '^  [^ ]+/[0-9]+( |$)|# GetParam\(\) = [0-9]+-byte object <' <<<"$list")
if [ "$parameterised" -eq 0 ]; then
  echo "FAIL: no parameterised case in the list: the check would pass on anything" >&2
  exit 1
fi
if [ -n "$unnamed" ]; then
  echo "FAIL: parameterised cases without a name of their own (give the suite a PrintTo and a name generator):" >&2
  echo "$unnamed" >&2
  exit 1
fi
echo "$parameterised parameterised cases, each named from its data"
