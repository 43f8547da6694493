#!/usr/bin/env bash
# Installs a build tree into a temporary prefix and uses it as the library's
# users do: the program from the prefix, a C program compiled with
# `pkg-config --cflags --libs kestrane`, and a CMake project that finds the
# package with find_package(kestrane). Each must print the translation.
#
#   install_test.sh BUILD_DIR LIBDIR VERSION
#
# LIBDIR is the library directory under the prefix (GNUInstallDirs'), VERSION
# the project's version.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
libdir=$2
version=$3

query="SELECT a || b FROM t LIMIT 10 OFFSET 20"
expected="SELECT CONCAT(a, b) FROM t LIMIT 20,10"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# expect_output WHAT EXPECTED COMMAND...
expect_output() {
  local what=$1 want=$2 got
  shift 2
  if ! got=$("$@" 2>&1); then
    fail "$what: '$*' failed: $got"
  elif [ "$got" != "$want" ]; then
    fail "$what printed [$got], expected [$want]"
  fi
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

# The files, and the shared library's links down to the versioned file.
major=${version%%.*}
for file in bin/kestrane "$libdir/libkestrane.so.$version" "$libdir/libkestrane.a" include/kestrane/kestrane.h \
            "$libdir/pkgconfig/kestrane.pc" "$libdir/cmake/kestrane/kestraneConfig.cmake" \
            "$libdir/cmake/kestrane/kestraneConfigVersion.cmake"; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
for link in "libkestrane.so:libkestrane.so.$major" "libkestrane.so.$major:libkestrane.so.$version"; do
  target=$(readlink "$prefix/$libdir/${link%%:*}" || true)
  [ "$target" = "${link#*:}" ] || fail "$libdir/${link%%:*} links to [$target], expected [${link#*:}]"
done
soname=$(readelf -d "$prefix/$libdir/libkestrane.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libkestrane.so.$major" ] || fail "soname [$soname], expected [libkestrane.so.$major]"

expect_output "the installed program" "$expected" "$prefix/bin/kestrane" --mysql "$query"

# pkg-config: the version, and a C program built with its flags, which
# includes the header either way a user may write it.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
expect_output "pkg-config --modversion" "$version" pkg-config --modversion kestrane
for include in plain nested; do
  defines=()
  [ "$include" = nested ] && defines=(-DCONSUMER_NESTED_INCLUDE)
  program=$work/consumer-pkg-config-$include
  # shellcheck disable=SC2046  # pkg-config's output is a list of flags
  if cc -Wall -Werror "${defines[@]}" "$here/consumer.c" -o "$program" $(pkg-config --cflags --libs kestrane) \
      2>"$work/cc.log"; then
    expect_output "the pkg-config program ($include include)" "$expected" \
      env LD_LIBRARY_PATH="$prefix/$libdir" "$program" mysql "$query"
    # It runs on the installed library, found by its soname.
    ldd_line=$(env LD_LIBRARY_PATH="$prefix/$libdir" ldd "$program" | grep libkestrane || true)
    [[ "$ldd_line" == *"libkestrane.so.$major => $prefix/$libdir/libkestrane.so.$major "* ]] ||
      fail "the pkg-config program loads [$ldd_line]"
  else
    fail "the C program does not compile with pkg-config's flags ($include include): $(cat "$work/cc.log")"
  fi
done

# The README's own lines: its library example as app.c, built and run by its
# pkg-config commands as they stand there, with the prefix put in place of
# /opt/kestrane; the program must print what the README says it prints.
readme=$here/../../README.md
# fenced_block LANGUAGE PATTERN: the first ```LANGUAGE block of the README
# that has a line matching PATTERN.
fenced_block() {
  awk -v language="$1" -v pattern="$2" '
    $0 == "```" language { inside = 1; block = ""; next }
    inside && $0 == "```" { inside = 0; if (block ~ pattern) { printf "%s", block; exit } next }
    inside { block = block $0 "\n" }' "$readme"
}
readme_work=$work/readme
mkdir -p "$readme_work"
fenced_block c 'kestrane_init' >"$readme_work/app.c"
fenced_block sh 'pkg-config' | sed -e "s|/opt/kestrane/lib/|$prefix/$libdir/|g" -e "s|/opt/kestrane/lib\b|$prefix/$libdir|g" \
  -e "s|/opt/kestrane|$prefix|g" >"$readme_work/commands.sh"
readme_expected=$(awk 'after_c && /^prints `/ { sub(/^prints `/, ""); sub(/`\.$/, ""); print; exit }
                       $0 == "```c" { in_c = 1 } in_c && $0 == "```" { in_c = 0; after_c = 1 }' "$readme")
if [ ! -s "$readme_work/app.c" ] || ! grep -q pkg-config "$readme_work/commands.sh" || [ -z "$readme_expected" ]; then
  fail "the README's library example, its pkg-config commands or the output it promises were not found"
else
  expect_output "the README's pkg-config commands" "$readme_expected" \
    env -u PKG_CONFIG_PATH -u LD_LIBRARY_PATH bash -euo pipefail -c "cd '$readme_work' && . ./commands.sh"
fi

# find_package: one program on each imported library; the version file
# accepts 1.x and refuses another major version.
consumer=$work/consumer-cmake
if cmake -S "$here" -B "$consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake.log" 2>&1 &&
   cmake --build "$consumer" >>"$work/cmake.log" 2>&1; then
  expect_output "the find_package program (kestrane::kestrane)" "$expected" "$consumer/consumer_shared" mysql "$query"
  expect_output "the find_package program (kestrane::kestrane_static)" "$expected" "$consumer/consumer_static" mysql "$query"
else
  fail "the CMake project does not build against the installed package: $(cat "$work/cmake.log")"
fi
if cmake -S "$here" -B "$work/consumer-wrong-version" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DWANTED_VERSION=$((major + 1)) >"$work/cmake-wrong.log" 2>&1; then
  fail "find_package(kestrane $((major + 1))) found version $version"
elif ! grep -q "compatible with requested version \"$((major + 1))\"" "$work/cmake-wrong.log"; then
  fail "find_package(kestrane $((major + 1))) failed for another reason: $(cat "$work/cmake-wrong.log")"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failures (install log: $(cat "$work/install.log"))" >&2
  exit 1
fi
echo "installed into a prefix: the program, a pkg-config build and a find_package build all print: $expected"
