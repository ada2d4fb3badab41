#!/usr/bin/env bash
# The CLI's help, manual pages and completions against its command table, as a reader and a
# shell meet them: every command's --help is Japanese; the manual page documents every command
# and option the help lists; bash completes commands, options and files; the zsh and fish
# scripts parse; tessaryn.1 documents every option of tessaryn --help; groff warns of nothing.
# Usage: DocsTest.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR
set -uo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
scratch=$(realpath -m "$3")
cli=$build/bin/tessaryn-cli
generated=$build/generated
rm -rf "$scratch" && mkdir -p "$scratch"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Every command, nested ones included, from the help's own listing.
commands=("")
for ((i = 0; i < ${#commands[@]}; i++)); do
    # shellcheck disable=SC2086 # the command's words
    help=$("$cli" ${commands[i]} --help) || fail "${commands[i]} --help: status $?"
    # The lines of the option, argument and command lists: NAME, then the text.
    listed=$(awk '/^(オプション|引数|コマンド):$/ { on = 1; next } /^$/ { on = 0 } on' <<<"$help")
    while IFS= read -r line; do
        text=$(sed -E 's/^  [^ ]+( [A-Z]+( \.\.\.)?)?( \(必須\))? +//' <<<"$line")
        LC_ALL=C grep -q $'[\x80-\xff]' <<<"$text" ||
            fail "'tessaryn-cli ${commands[i]}': the help text is not Japanese: $line"
    done <<<"$listed"
    page=$generated/tessaryn-cli.1
    if [ -n "${commands[i]}" ]; then
        grep -qxF ".SS \"${commands[i]}\"" "$page" || fail "tessaryn-cli.1 lacks the command '${commands[i]}'"
    fi
    for option in $(awk '/^オプション:$/ { on = 1; next } /^$/ { on = 0 } on { print $1 }' <<<"$help" | tr ',' ' '); do
        grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" "$page" ||
            fail "tessaryn-cli.1 lacks the option $option of '${commands[i]}'"
    done
    for sub in $(awk '/^コマンド:$/ { on = 1; next } /^$/ { on = 0 } on { print $1 }' <<<"$help"); do
        commands+=("${commands[i]:+${commands[i]} }$sub")
    done
done
[ ${#commands[@]} -gt 8 ] || fail "only ${#commands[@]} commands found in the help"
for section in "EXIT STATUS" FILES ENVIRONMENT; do
    grep -qx ".SH $section" "$generated/tessaryn-cli.1" || fail "tessaryn-cli.1 lacks $section"
done

# The window program's page names every option of its help.
if [ -x "$build/bin/tessaryn" ]; then
    for option in $("$build/bin/tessaryn" --help | grep -oE -- '--?[a-z]+' | sort -u); do
        grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" "$source/docs/tessaryn.1" ||
            fail "tessaryn.1 lacks the option $option"
    done
fi

# groff: no warning (a line it cannot break or adjust, a bad request).
if command -v man >/dev/null; then
    for page in "$generated/tessaryn-cli.1" "$source/docs/tessaryn.1"; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l -Tutf8 --warnings "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    done
fi

# bash: the words a user gets for what is typed so far (the last word is being typed).
complete_words() {
    (
        cd "$scratch" || exit 1
        # shellcheck disable=SC1091
        source "$generated/tessaryn-cli.bash"
        COMP_WORDS=(tessaryn-cli "$@")
        COMP_CWORD=$#
        _tessaryn_cli
        [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}"
    )
}
# expect_words WANTED UNWANTED WORD...: every word of WANTED is offered, none of UNWANTED
# ("-" for nothing offered at all).
expect_words() {
    local want=$1 unwanted=$2 got word
    shift 2
    got=$(complete_words "$@" | sort | tr '\n' ' ')
    for word in $want; do
        [[ " $got " == *" $word "* ]] || fail "completion of '$*' lacks '$word': '$got'"
    done
    for word in $unwanted; do
        [ "$word" = - ] && { [ -z "$got" ] || fail "completion of '$*' offers '$got'"; } && continue
        [[ " $got " != *" $word "* ]] || fail "completion of '$*' offers '$word': '$got'"
    done
    [ -n "$(complete_words "$@" | sort | uniq -d)" ] && fail "completion of '$*' offers a word twice"
}
mkdir -p "$scratch/dir" && : >"$scratch/standard.txt" && : >"$scratch/sheets.toml"
expect_words "list" "theory" li
expect_words "add list stats export import delete" "theory" journal ""
expect_words "--help --json --moti --name --sennen --settings --cond --seed" "--days --mode" theory --
expect_words "--cond" "" --seed 1 theory --c
expect_words "dir sheets.toml standard.txt" "list theory" list ""
expect_words "sheets.toml standard.txt" "" --settings s
expect_words "" "-" --cond ""
expect_words "--from --json --journal" "--sennen --days" --seed 2 journal list --
expect_words "list" "" --cond 標準 journal li

if command -v zsh >/dev/null; then
    zsh -n "$generated/_tessaryn-cli" || fail "zsh cannot read _tessaryn-cli"
    # The completion function with zsh's offering functions replaced by ones that print.
    zsh_words() {
        zsh -f -c '_describe() { shift 3; local a; for a in "$@"; do [[ $a == -- ]] && continue
                print -l -- ${${(P@)a}%%:*}; done }
            _files() { print -- FILES }
            _message() { print -- VALUE }
            source <(sed "\$d" "$1"); shift
            local -a words; words=(tessaryn-cli "$@"); CURRENT=$(( $# + 1 )); PREFIX=${@[-1]}
            _tessaryn_cli' zsh "$generated/_tessaryn-cli" "$@" | sort | tr '\n' ' '
    }
    for row in "journal |add list stats" "theory --|--json --moti --settings" \
        "--settings |FILES" "list |FILES" "--cond |VALUE" "journal stats --|--by --journal --seed"; do
        read -ra typed <<<"${row%%|*}"
        [[ ${row%%|*} == *" " ]] && typed+=("")
        got=$(zsh_words "${typed[@]}")
        for word in ${row#*|}; do
            [[ " $got " == *" $word "* ]] || fail "zsh: '${row%%|*}' lacks '$word': '$got'"
        done
        [ -z "$(tr ' ' '\n' <<<"$got" | sort | uniq -d)" ] || fail "zsh: '${row%%|*}' offers a word twice: $got"
    done
fi
if command -v fish >/dev/null; then
    fish -n "$generated/tessaryn-cli.fish" || fail "fish cannot read tessaryn-cli.fish"
    fish_words() {
        (cd "$scratch" && HOME=$scratch fish --no-config -c "source '$generated/tessaryn-cli.fish'
            complete -C '$1'" | cut -f1 | sort | tr '\n' ' ')
    }
    for row in "tessaryn-cli jour|journal" "tessaryn-cli journal |add list stats" \
        "tessaryn-cli theory --s|--sennen --settings --seed" "tessaryn-cli --settings st|standard.txt" \
        "tessaryn-cli journal stats --jo|--journal"; do
        got=$(fish_words "${row%%|*}")
        for word in ${row#*|}; do
            [[ " $got " == *" $word "* ]] || fail "fish: '${row%%|*}' lacks '$word': '$got'"
        done
    done
fi
[ "$failures" -eq 0 ]
