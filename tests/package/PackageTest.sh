#!/usr/bin/env bash
# The Debian package as a user gets it: cpack builds it, lintian finds nothing, and
# `apt-get install ./tessaryn_*.deb` installs it into a throw-away root: an overlay of this
# system's root file system, writable only in memory, in a mount namespace of this test, so the
# build machine's own system is never changed. There the installed CLI and window program run,
# the manual pages and completions are where man and the shells look, and the package is
# removed again.
# Usage: PackageTest.sh BUILD_DIR SCRATCH_DIR
set -uo pipefail
build=$(realpath "$1")
scratch=$(realpath -m "$2")
skip() {
    echo "SKIPPED: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "the throw-away root needs root (mount namespace and overlay)"
for tool in cpack dpkg-shlibdeps file unshare chroot apt-get; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup installs dpkg-dev and file)"
done
grep -qw overlay /proc/filesystems || modprobe overlay 2>/dev/null ||
    skip "the kernel has no overlay file system for the throw-away root"
[ -x "$build/bin/tessaryn" ] || skip "no window program built (TSR_WINDOWS=OFF)"

rm -rf "$scratch" && mkdir -p "$scratch"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log"; fail "cpack"; exit 1; }
deb=$(ls "$scratch"/out/tessaryn_*.deb 2>/dev/null | head -1)
[ -f "$deb" ] || { fail "cpack made no tessaryn_*.deb: $(ls "$scratch/out")"; exit 1; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

fields=$(dpkg-deb -f "$deb" Depends Section Maintainer Description)
for want in "libqt6widgets6" "libicu" "libsqlite3-0" "libtomlplusplus3" "libc6"; do
    grep -q "$want" <<<"$fields" || fail "Depends lacks $want: $fields"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for want in ./usr/bin/tessaryn ./usr/bin/tessaryn-cli ./usr/share/doc/tessaryn/copyright \
    ./usr/share/man/man1/tessaryn.1.gz ./usr/share/man/man1/tessaryn-cli.1.gz \
    ./usr/share/applications/org.tessaryn.tessaryn.desktop \
    ./usr/share/metainfo/org.tessaryn.tessaryn.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.tessaryn.tessaryn.svg \
    ./usr/share/bash-completion/completions/tessaryn-cli \
    ./usr/share/zsh/vendor-completions/_tessaryn-cli \
    ./usr/share/fish/vendor_completions.d/tessaryn-cli.fish \
    ./usr/share/tessaryn/samples/standard.txt ./usr/share/tessaryn/samples/sheets.toml; do
    grep -qxF "$want" <<<"$contents" || fail "the package lacks $want"
done
mkdir -p "$scratch/unpacked" && dpkg-deb -x "$deb" "$scratch/unpacked"
for program in tessaryn tessaryn-cli; do
    file "$scratch/unpacked/usr/bin/$program" | grep -q ", stripped" || fail "$program is not stripped"
done

if command -v lintian >/dev/null; then
    lintian --pedantic --info --display-info --fail-on error,warning,info,pedantic "$deb" \
        >"$scratch/lintian.log" 2>&1 || { cat "$scratch/lintian.log"; fail "lintian"; }
else
    echo "lintian is not installed (scripts/setup): the package's check is left out"
fi

# The throw-away root.
cp "$deb" "$scratch/tessaryn.deb"
cat >"$scratch/root.sh" <<'INNER'
set -uo pipefail
scratch=$1
root=$scratch/root
mkdir -p "$root"
mount -t tmpfs -o size=1g tmpfs "$root" || exit 3
mkdir -p "$root/upper" "$root/work" "$root/merged"
mount -t overlay overlay -o lowerdir=/,upperdir="$root/upper",workdir="$root/work" "$root/merged" || exit 3
new=$root/merged
mount --rbind /dev "$new/dev" && mount -t proc proc "$new/proc" && mount -t sysfs sysfs "$new/sys" || exit 3
mount -t tmpfs tmpfs "$new/tmp" && mount -t tmpfs tmpfs "$new/run" || exit 3
cp "$scratch/tessaryn.deb" "$new/tmp/tessaryn_test.deb"
in_root() { chroot "$new" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp/home LANG=C.UTF-8 "$@"; }
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# A tessaryn this machine has installed is not the one under test: away with it, in the
# throw-away root only.
if in_root dpkg -s tessaryn >/dev/null 2>&1; then
    in_root env DEBIAN_FRONTEND=noninteractive dpkg --purge tessaryn >/dev/null 2>&1 ||
        fail "the installed tessaryn cannot be removed in the throw-away root"
fi
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    /tmp/tessaryn_test.deb >"$scratch/apt-install.log" 2>&1 ||
    { cat "$scratch/apt-install.log"; fail "apt-get install ./tessaryn_*.deb"; }
in_root mkdir -p /tmp/home
[ "$(in_root tessaryn-cli --version)" = "tessaryn-cli (Tessaryn) 3.00" ] ||
    fail "tessaryn-cli --version: $(in_root tessaryn-cli --version 2>&1)"
in_root tessaryn-cli list /usr/share/tessaryn/samples/standard.txt | grep -q "standard.txt: " ||
    fail "the installed CLI does not list the installed sample"
[ "$(in_root tessaryn --version)" = "tessaryn (Tessaryn) 3.00" ] ||
    fail "tessaryn --version without a display: $(in_root tessaryn --version 2>&1)"
in_root env QT_QPA_PLATFORM=offscreen TESSARYN_CLOSE_AFTER_START=1 timeout 60 tessaryn \
    >"$scratch/window.log" 2>&1 || fail "the installed window program's first start: $(cat "$scratch/window.log")"
in_root test -f /tmp/home/.config/tessaryn/Tsryn.ini || fail "the first start made no settings file"
in_root man -w tessaryn-cli >/dev/null 2>&1 || in_root test -f /usr/share/man/man1/tessaryn-cli.1.gz ||
    fail "man finds no tessaryn-cli page"
in_root bash -c 'source /usr/share/bash-completion/completions/tessaryn-cli
    COMP_WORDS=(tessaryn-cli jo); COMP_CWORD=1; _tessaryn_cli; [ "${COMPREPLY[*]}" = journal ]' ||
    fail "the installed bash completion does not complete 'jo'"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y tessaryn >"$scratch/apt-remove.log" 2>&1 ||
    { cat "$scratch/apt-remove.log"; fail "apt-get remove tessaryn"; }
in_root test -e /usr/bin/tessaryn && fail "/usr/bin/tessaryn is left after the removal"
in_root test -e /usr/share/tessaryn && fail "/usr/share/tessaryn is left after the removal"
exit $((failures > 0))
INNER
host_before=$(ls /usr/bin/tessaryn* 2>/dev/null; dpkg -s tessaryn 2>/dev/null | grep Status)
unshare --mount --propagation private bash "$scratch/root.sh" "$scratch"
status=$?
[ $status -eq 3 ] && skip "no throw-away root could be mounted (tmpfs, overlay)"
[ $status -eq 0 ] || fail "in the throw-away root"
host_after=$(ls /usr/bin/tessaryn* 2>/dev/null; dpkg -s tessaryn 2>/dev/null | grep Status)
[ "$host_before" = "$host_after" ] || fail "the build machine's system changed: $host_after"
[ "$failures" -eq 0 ]
