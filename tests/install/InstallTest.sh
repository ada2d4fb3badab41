#!/usr/bin/env bash
# Install tests: `cmake --install` into a scratch prefix, then first starts of the installed
# programs as a new user (a scratch HOME and XDG folders), as a packager's user would meet them.
# Usage: InstallTest.sh install|cli|window|metainfo BUILD_DIR SOURCE_DIR PREFIX SCRATCH_DIR
set -uo pipefail
step=$1
build=$2
source=$3
prefix=$4
scratch=$5
mkdir -p "$scratch"
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A new user: nothing of ours in HOME or the XDG folders yet. Runs "$@" in that environment.
as_new_user() {
    env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
        XDG_DATA_HOME="$scratch/data" XDG_STATE_HOME="$scratch/state" LANG=C.UTF-8 "$@"
}

new_user() {
    rm -rf "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/state"
    mkdir -p "$scratch/home"
}

# The bin/ folder holds the two programs and nothing else (no settings file, ever).
check_bin_untouched() {
    local listing
    listing=$(ls -A "$prefix/bin" | tr '\n' ' ')
    [ "$listing" = "tessaryn " ] || [ "$listing" = "tessaryn tessaryn-cli " ] ||
        [ "$listing" = "tessaryn-cli " ] || fail "$1: bin/ holds: $listing"
}

# The installed samples' machine count, as the library page must total it.
sample_total() {
    cat "$prefix"/share/tessaryn/samples/*.txt "$prefix"/share/tessaryn/samples/*.csv |
        LC_ALL=C grep -c '^[^,]*\(,[^,]*\)\{13\}'
}

library_total() {
    iconv -f CP932 -t UTF-8 "$1" | sed -n 's/.*TOTAL \([0-9]*\).*/\1/p'
}

case $step in
install)
    rm -rf "$prefix"
    cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
    for f in bin/tessaryn-cli share/man/man1/tessaryn-cli.1.gz share/doc/tessaryn/copyright \
        share/tessaryn/samples/Tsryn.ini share/tessaryn/samples/standard.txt; do
        [ -e "$prefix/$f" ] || fail "not installed: $f"
    done
    ;;
cli)
    # Before any start of the window program, the CLI shows the installed samples and writes
    # nothing: not into bin/, not a settings file, not a copy.
    new_user
    as_new_user "$prefix/bin/tessaryn-cli" html --date 2001/01/01 >"$scratch/cli.html" 2>"$scratch/cli.err" ||
        fail "html at a first start: status $? $(cat "$scratch/cli.err")"
    total=$(library_total "$scratch/cli.html")
    [ "$total" = "$(sample_total)" ] || fail "first-start library totals '$total', samples hold $(sample_total)"
    grep -q "standard.txt" "$scratch/cli.html" || fail "the library page lists no sample file"
    [ -z "$(find "$scratch/config" "$scratch/data" "$scratch/state" "$scratch/home" -type f 2>/dev/null)" ] ||
        fail "the CLI wrote: $(find "$scratch/config" "$scratch/data" "$scratch/state" "$scratch/home" -type f)"
    check_bin_untouched cli
    # A --settings file that is not there is an error, not an empty library.
    as_new_user "$prefix/bin/tessaryn-cli" --settings "$scratch/none.ini" html >/dev/null 2>&1
    [ $? -eq 1 ] || fail "--settings with a missing file did not end with status 1"
    ;;
window)
    [ -x "$prefix/bin/tessaryn" ] || { echo "no window program installed"; exit 77; }
    new_user
    as_new_user QT_QPA_PLATFORM=offscreen TESSARYN_CLOSE_AFTER_START=1 \
        timeout 120 "$prefix/bin/tessaryn" >"$scratch/window.log" 2>&1 ||
        fail "the window program's first start: status $? $(cat "$scratch/window.log")"
    settings=$scratch/config/tessaryn/Tsryn.ini
    [ -f "$settings" ] || fail "no settings file in the configuration folder"
    [ ! -e "$settings.lock" ] || fail "the settings lock file remained after the close"
    for sample in "$prefix"/share/tessaryn/samples/*.txt "$prefix"/share/tessaryn/samples/*.csv; do
        copy=$scratch/data/tessaryn/$(basename "$sample")
        cmp -s "$sample" "$copy" || fail "the sample $(basename "$sample") was not copied to the data folder"
        iconv -f CP932 -t UTF-8 "$settings" 2>/dev/null | grep -q "=$copy" ||
            fail "the settings file does not list $copy"
    done
    for sample in "$source"/samples/*.txt "$source"/samples/*.csv; do
        cmp -s "$sample" "$prefix/share/tessaryn/samples/$(basename "$sample")" ||
            fail "the installed sample $(basename "$sample") was changed"
    done
    check_bin_untouched window
    # From now on the CLI reads what the window program wrote: the user's copies.
    as_new_user "$prefix/bin/tessaryn-cli" html --date 2001/01/01 >"$scratch/after.html" ||
        fail "html after the first start"
    [ "$(library_total "$scratch/after.html")" = "$(sample_total)" ] ||
        fail "after the first start the library totals $(library_total "$scratch/after.html")"
    ;;
metainfo)
    command -v appstreamcli >/dev/null || { echo "appstreamcli is not installed"; exit 77; }
    metainfo=$prefix/share/metainfo/org.tessaryn.tessaryn.metainfo.xml
    [ -f "$metainfo" ] || { [ -x "$prefix/bin/tessaryn" ] || exit 77; fail "no metainfo installed"; }
    desktop=$prefix/share/applications/org.tessaryn.tessaryn.desktop
    [ -f "$desktop" ] || fail "no desktop entry named by the AppStream id beside the metainfo"
    appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli validate --pedantic"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate"
    fi
    grep -qx 'Exec=tessaryn %F' "$desktop" || fail "the desktop entry passes no files"
    grep -q '^Keywords\[ja\]=.*パチンコ;時給;ボーダー;期待値;' "$desktop" || fail "no Japanese keywords"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
    if command -v rsvg-convert >/dev/null; then
        for size in 48 128; do
            file "$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png" | grep -q "$size x $size" ||
                fail "no $size px icon"
        done
    fi
    for shot in library sheets journal; do
        grep -q "screenshots/$shot.png" "$metainfo" || fail "no screenshot $shot in the metainfo"
        [ -f "$source/docs/screenshots/$shot.png" ] || fail "scripts/screenshots made no $shot.png"
    done
    ;;
*)
    echo "unknown step $step" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ]
