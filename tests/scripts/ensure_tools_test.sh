#!/usr/bin/env bash
# Drives scripts/ensure-tools on machines it can meet: with a PATH that lacks
# the tools (and apt-get, or sudo), as root or not, with an apt-get that
# fails, installs, or installs nothing. Stand-ins for apt-get, sudo and the
# tools are small scripts in a directory of their own that is the whole PATH;
# they write what they were asked into a log.
#
#   ensure_tools_test.sh SOURCE_DIR
set -uo pipefail
script=$1/scripts/ensure-tools
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
fail() {
  echo "FAIL: $case_name: $*" >&2
  failures=$((failures + 1))
}

# ---- stand-ins ---------------------------------------------------------------

# stand_in DIR NAME BODY: an executable DIR/NAME running BODY (sh), which
# first logs its name and arguments.
stand_in() {
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n%s\n' "$2" "$work" "$3" >"$1/$2"
  chmod 755 "$1/$2"
}
# The tools of every build, as an apt-get that works leaves them (the
# compilers take anything).
tools=(cc c++ cmake ninja flex bison pkg-config valgrind)

# The stand-ins of one case, by name, into DIR.
setup() {
  local dir=$1 item tool
  shift
  for item in "$@"; do
    case "$item" in
      apt-get-fails) stand_in "$dir" apt-get 'echo "E: Unable to locate package flex"; exit 100' ;;
      apt-get-does-nothing) stand_in "$dir" apt-get 'exit 0' ;;
      apt-get-installs)
        stand_in "$dir" apt-get "[ \"\$1\" = install ] || exit 0
for tool in ${tools[*]}; do printf '#!/bin/sh\nexit 0\n' >\"$dir/\$tool\"; chmod 755 \"$dir/\$tool\"; done" ;;
      # apt-get as a server's postinst sees the service policy: the policy's
      # status, or "none".
      apt-get-reads-policy)
        stand_in "$dir" apt-get 'if [ -x /usr/sbin/policy-rc.d ]; then /usr/sbin/policy-rc.d; echo "policy $?"; else echo "policy none"; fi >>'"$work/calls" ;;
      sudo) stand_in "$dir" sudo '[ "$1" = -n ] && shift; exec "$@"' ;;
      tools) for tool in "${tools[@]}"; do stand_in "$dir" "$tool" 'exit 0'; done ;;
      # What apt-get and the script's cleanup run beside it on any Debian
      # system.
      base) for tool in env chmod rm; do ln -s "$(command -v "$tool")" "$dir/$tool"; done ;;
    esac
  done
}

# ---- running -----------------------------------------------------------------

# Hiding directories takes root and a private mount namespace.
can_hide=0
[ "$EUID" -eq 0 ] && unshare --mount true 2>/dev/null && can_hide=1

# run USER DIR HIDE ARGS...: the script with DIR as the whole PATH and no
# terminal, as root (the current user when that is root) or as a user
# without root, each directory of HIDE ("path" or "path=stand-in") replaced
# by an empty directory or the stand-in; sets status and output.
run() {
  local user=$1 dir=$2 hide=$3 path mounts=""
  shift 3
  local command=(env -i PATH="$dir" HOME=/ "$BASH" "$script" "$@")
  if [ "$user" = nobody ] && [ "$EUID" -eq 0 ]; then
    command=(setpriv --reuid=65534 --regid=65534 --clear-groups "${command[@]}")
  fi
  for path in $hide; do
    if [[ "$path" != *=* ]]; then
      mkdir -p "$work/empty"
      path="$path=$work/empty"
    fi
    mounts+="mount --bind '${path#*=}' '${path%%=*}' && "
  done
  [ -n "$mounts" ] && command=(unshare --mount "$BASH" -c "${mounts}exec \"\$@\"" _ "${command[@]}")
  output=$("${command[@]}" </dev/null 2>&1)
  status=$?
}
# The output, each line without the script's name or its indentation.
plain_output() {
  sed -e 's/^scripts\/ensure-tools: //' -e 's/^ *//' <<<"$output"
}

# ---- cases -------------------------------------------------------------------
#
# name | runs as | stand-ins | hidden directories | requirements | status |
#   apt-get and sudo calls (;-separated) | lines of the output (;-separated; none: no output)
cases=(
  "bare machine as root, no apt-get|root|||tests|1||missing: C compiler (cc), C++20 compiler (c++), cmake, ninja, flex, bison, pkg-config, valgrind;provided by the Debian packages: gcc g++ cmake ninja-build flex bison pkg-config valgrind;cannot install them here: there is no apt-get;install them (apt-get install gcc g++ cmake ninja-build flex bison pkg-config valgrind) and run this again"
  "not root and no sudo|nobody|apt-get-does-nothing base|||1||missing: C compiler (cc), C++20 compiler (c++), cmake, ninja, flex, bison;cannot install them here: not running as root, and there is no sudo"
  "not root, sudo without a terminal must not ask for a password|nobody|apt-get-does-nothing sudo base|||1|sudo -n env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends gcc g++ cmake ninja-build flex bison|installing gcc g++ cmake ninja-build flex bison;cannot install them here: apt-get installed gcc g++ cmake ninja-build flex bison, yet these are still missing"
  "apt-get fails, even after reading the package lists|root|apt-get-fails base|||1|apt-get install -y -qq --no-install-recommends gcc g++ cmake ninja-build flex bison;apt-get update -qq|cannot install them here: apt-get failed:;E: Unable to locate package flex"
  "apt-get installs what is missing|root|apt-get-installs base||tests|0|apt-get install -y -qq --no-install-recommends gcc g++ cmake ninja-build flex bison pkg-config valgrind|installing gcc g++ cmake ninja-build flex bison pkg-config valgrind"
  "every tool present|root|tools base||tests|0||"
  "servers missing|root|tools base apt-get-fails|/usr/sbin /usr/lib/postgresql|servers|1|apt-get install -y -qq --no-install-recommends postgresql-15 postgresql-client-15 mariadb-server mariadb-client|missing: PostgreSQL 15 server (/usr/lib/postgresql/15/bin/postgres, initdb, pg_ctl), PostgreSQL client (psql), MariaDB server (mariadbd, mariadb-install-db), MariaDB client (mariadb);provided by the Debian packages: postgresql-15 postgresql-client-15 mariadb-server mariadb-client"
  "unknown requirement|root|||tests bogus|2||unknown requirement 'bogus';usage: scripts/ensure-tools [tests|benchmarks|fuzzers|valgrind|servers]..."
)

# check_case STATUS LINES CALLS: the outcome of the last run.
check_case() {
  local want_status=$1 want_lines=$2 want_calls=$3 line call calls
  [ "$status" = "$want_status" ] || fail "status $status, expected $want_status; output: $output"
  [[ "$output" == *"command not found"* || "$output" == *"No such file"* || "$output" == *": not found"* ]] &&
    fail "a raw shell error: $output"
  if [ -z "$want_lines" ]; then
    [ -z "$output" ] || fail "expected no output, got: $output"
  fi
  IFS=';' read -r -a lines <<<"$want_lines"
  for line in "${lines[@]}"; do
    grep -qxF -- "$line" <(plain_output) || fail "no line [$line] in: $output"
  done
  calls=$(grep -E '^(apt-get|sudo) ' "$work/calls")
  IFS=';' read -r -a want <<<"$want_calls"
  for call in "${want[@]}"; do
    grep -qxF -- "$call" <<<"$calls" || fail "no call [$call]; calls: $calls"
  done
  [ ${#want[@]} -gt 0 ] || [ -z "$calls" ] || fail "apt-get or sudo called: $calls"
}

number=0
new_case() {  # new_case NAME: a fresh directory for the stand-ins, an empty log
  case_name=$1
  dir=$work/$((++number))
  mkdir -p "$dir"
  chmod 777 "$dir"
  rm -f "$work/calls"
  touch "$work/calls"
  chmod 666 "$work/calls"
}

for row in "${cases[@]}"; do
  # The usage line holds '|' itself: the output column, the last, takes
  # the rest of the row.
  IFS='|' read -r name user stand_ins hide requirements want_status want_calls want_lines <<<"$row"
  case_name=$name
  if [ "$user" = nobody ] && [ "$EUID" -eq 0 ] && ! command -v setpriv >/dev/null; then
    echo "skipped: $name (no setpriv to run as another user)"
    continue
  fi
  if { [ "$user" = root ] && [ "$EUID" -ne 0 ]; } || { [ -n "$hide" ] && [ "$can_hide" = 0 ]; }; then
    echo "skipped: $name (needs root and a private mount namespace)"
    continue
  fi
  new_case "$name"
  # shellcheck disable=SC2086  # lists of words
  setup "$dir" $stand_ins
  # shellcheck disable=SC2086
  run "$user" "$dir" "$hide" $requirements
  check_case "$want_status" "$want_lines" "$want_calls"
done

# ---- the service policy around a server's install ----------------------------
#
# A server package's postinst starts its service unless policy-rc.d exits
# 101. A directory of the test's stands for /usr/sbin: with no policy there,
# the script puts one in place for apt-get and removes it afterwards; a
# policy already there is left as it is.
policy_case() {  # policy_case NAME EXISTING-POLICY-BODY STATUS-APT-GET-SEES
  new_case "$1"
  local sbin=$work/sbin-$number
  mkdir -p "$sbin"
  if [ -n "$2" ]; then
    printf '#!/bin/sh\n%s\n' "$2" >"$sbin/policy-rc.d"
    chmod 755 "$sbin/policy-rc.d"
  fi
  setup "$dir" tools base apt-get-reads-policy
  # mariadbd is in the hidden /usr/sbin: mariadb-server is among the packages.
  run root "$dir" "/usr/sbin=$sbin" servers
  grep -q 'installing .*mariadb-server' <<<"$output" || fail "mariadb-server not installed: $output"
  grep -qx "policy $3" "$work/calls" || fail "apt-get saw [$(grep '^policy' "$work/calls")], expected [policy $3]"
  if [ -n "$2" ]; then
    grep -qxF -- "$2" "$sbin/policy-rc.d" || fail "the policy already there was changed or removed"
  elif [ -e "$sbin/policy-rc.d" ]; then
    fail "the temporary policy was left behind"
  fi
}
if [ "$can_hide" = 1 ]; then
  policy_case "no policy: a temporary one refuses every start during the install" "" 101
  policy_case "a policy already there is kept" "exit 0" 0
else
  echo "skipped: the service policy cases (need root and a private mount namespace)"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "ensure-tools: every case passed"
