#!/usr/bin/env bash
# The window program's command line as a desktop and a terminal use it: --help and --version
# answer without a display and start no window; a wrong option is a usage error; a second
# start on the same settings hands its file to the running program and ends with status 0.
# Usage: ProgramStartTest.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR
set -uo pipefail
program=$(realpath "$1")/bin/tessaryn
samples=$(realpath "$2")/samples
scratch=$(realpath -m "$3")
[ -x "$program" ] || { echo "no window program built"; exit 77; }
rm -rf "$scratch" && mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# No display at all: the help must not need one.
bare() { env -i PATH=/usr/bin:/bin HOME="$scratch" LANG=C.UTF-8 XDG_RUNTIME_DIR="$scratch/runtime" "$@"; }

out=$(bare timeout 20 "$program" --help) || fail "--help: status $?"
for word in "使い方: tessaryn" "--settings FILE" "--version" "--help"; do
    grep -qF -- "$word" <<<"$out" || fail "--help lacks '$word': $out"
done
[ "$(bare timeout 20 "$program" -V)" = "tessaryn (Tessaryn) 3.00" ] || fail "-V: $(bare "$program" -V 2>&1)"
bare timeout 20 "$program" --no-such-option >/dev/null 2>"$scratch/err"
[ $? -eq 2 ] || fail "an unknown option did not end with status 2"
grep -q "不明なオプションです: no-such-option" "$scratch/err" || fail "unknown option message: $(cat "$scratch/err")"
bare timeout 20 "$program" --settings "$scratch/none.ini" >/dev/null 2>"$scratch/err"
[ $? -eq 1 ] || fail "--settings with a missing file did not end with status 1"

# The running program, then a second start with a file.
: >"$scratch/Tsryn.ini"
env -i PATH=/usr/bin:/bin HOME="$scratch" LANG=C.UTF-8 XDG_RUNTIME_DIR="$scratch/runtime" \
    QT_QPA_PLATFORM=offscreen "$program" --settings "$scratch/Tsryn.ini" >"$scratch/first.log" 2>&1 &
first=$!
trap 'kill "$first" 2>/dev/null' EXIT
for _ in $(seq 100); do
    compgen -G "$scratch/runtime/tessaryn/*.sock" >/dev/null && break
    sleep 0.1
done
compgen -G "$scratch/runtime/tessaryn/*.sock" >/dev/null || fail "the running program made no socket"
[ "$(stat -c %a "$scratch/runtime/tessaryn")" = 700 ] || fail "the socket folder is open to others"
# A file named relative to the second start's own folder.
(cd "$samples" && bare QT_QPA_PLATFORM=offscreen timeout 30 "$program" --settings "$scratch/./Tsryn.ini" \
    standard.txt) >"$scratch/second.log" 2>&1
status=$?
[ $status -eq 0 ] || fail "the second start ended with status $status: $(cat "$scratch/second.log")"
kill -0 "$first" 2>/dev/null || fail "the running program ended: $(cat "$scratch/first.log")"
# Ended by the desktop (SIGTERM), it keeps the library it had, the handed file in it, in its
# recovery file.
kill -TERM "$first"
wait "$first"
grep -q "standard.txt" "$scratch/Tsryn.recovery" 2>/dev/null ||
    fail "the running program did not add the handed file: $(ls "$scratch"; cat "$scratch/first.log")"
[ "$failures" -eq 0 ]
