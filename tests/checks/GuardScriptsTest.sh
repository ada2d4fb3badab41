#!/usr/bin/env bash
# The format check and tidy fail on a fault and name it, and pass a clean file.
# Usage: GuardScriptsTest.sh ROOT BUILD_DIR
set -uo pipefail
# A packager's build may lack the tools; CI installs them (scripts/setup).
command -v clang-format >/dev/null && command -v clang-tidy >/dev/null || exit 77
root=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME STATUS TEXT COMMAND...: COMMAND ends with STATUS (0 or "fail") and prints TEXT.
expect() {
    local name=$1 want=$2 text=$3
    shift 3
    local output status
    output=$("$@" 2>&1)
    status=$?
    local ended=0
    [ "$status" -ne 0 ] && ended=fail
    if [ "$ended" != "$want" ] || ! grep -qF -- "$text" <<<"$output"; then
        echo "FAIL $name: ended $ended (status $status), expected $want with \"$text\":"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

mkdir -p "$work/formatted" "$work/unformatted/sub" "$work/skipped/build-x"
printf 'int Answer()\n{\n    return 42;\n}\n' >"$work/formatted/Answer.cpp"
printf 'int  Answer( ){return 42;}\n' >"$work/unformatted/sub/Answer.h"
printf 'int  Answer( ){return 42;}\n' >"$work/skipped/build-x/Answer.cpp"
cp "$work/formatted/Answer.cpp" "$work/skipped/Answer.cpp"

expect FormattedFilePasses 0 "1 sources formatted" "$root/scripts/format-check" "$work/formatted"
expect UnformattedHeaderFails fail "sub/Answer.h" "$root/scripts/format-check" "$work/unformatted"
expect BuildFoldersAreSkipped 0 "1 sources formatted" "$root/scripts/format-check" "$work/skipped"
expect TidyFindingFails fail "bugprone-integer-division" \
    env BUILD_DIR="$build" "$root/scripts/tidy" "$root/tests/checks/data/TidyFinding.cpp"

[ "$failures" -eq 0 ]
