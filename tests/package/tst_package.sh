#!/usr/bin/env bash
# The Debian package: builds it with scripts/package from a clean build of its own under <work>,
# checks it with lintian (no errors), its control data, its contents and desktop entry; then, when
# run as root and the package is not installed yet, installs it with apt-get, starts the viewer
# with the installed desktop entry's command under Xvfb, checks its window's title for the
# version, closes it, purges the package and checks that none of its files is left and that
# /etc/odbcinst.ini is as before.
#
#   tst_package.sh <source folder> <work folder> <version>
# shellcheck disable=SC2016  # the bash -c scripts expand their own arguments
set -euo pipefail

src=$1
work=$2
version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() {
    echo "PASS: $*"
}
# check <description> <command...>: passes when the command succeeds.
check() {
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
    if ((failures > 0)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "All checks passed"
    exit 0
}

for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate rsvg-convert readelf md5sum \
    python3; do
    command -v "$tool" >/dev/null || {
        echo "FAIL: $tool is missing; scripts/test installs OZM_TEST_PACKAGES (scripts/common.sh)" >&2
        exit 1
    }
done

rm -rf "$work"
mkdir -p "$work/out"

echo "==> Building the package (scripts/package)"
started=$SECONDS
nice -n 10 "$src/scripts/package" --build-dir "$work/build" --output "$work/out" --no-lintian
echo "==> scripts/package took $((SECONDS - started)) s"

architecture=$(dpkg-architecture -qDEB_HOST_ARCH)
debs=("$work"/out/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    echo "FAIL: expected one .deb in $work/out, found: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}
check "the package is named ozmdbviewer_${version}_${architecture}.deb" \
    test "$(basename "$deb")" = "ozmdbviewer_${version}_${architecture}.deb"

# --- lintian -------------------------------------------------------------------------------
echo "==> lintian"
lintian_status=0
lintian_output=$(lintian --fail-on error --display-info "$deb" 2>&1) || lintian_status=$?
[[ -z $lintian_output ]] || printf '%s\n' "$lintian_output"
check "lintian reports no error (exit status $lintian_status)" test "$lintian_status" = 0
check "lintian shows no E: line" bash -c '! grep -q "^E: " <<<"$1"' _ "$lintian_output"

# --- control data --------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
check "Package is ozmdbviewer" test "$(field Package)" = ozmdbviewer
check "Version is the project's, $version" test "$(field Version)" = "$version"
check "Architecture is $architecture" test "$(field Architecture)" = "$architecture"
check "Installed-Size is given" grep -Eq '^[0-9]+$' <<<"$(field Installed-Size)"

depends=$(field Depends)
recommends=$(field Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
# The package names of a relation field, one a line.
names() { tr ',|' '\n' <<<"$1" | sed -E 's/\(.*\)//; s/:[a-z0-9]+//; s/[[:space:]]//g' | sed '/^$/d'; }
for package in odbc-mdbtools tdsodbc libsqliteodbc odbc-postgresql; do
    check "Recommends names $package" grep -qx "$package" <<<"$(names "$recommends")"
done
both=$(grep -xF -f <(names "$recommends") <<<"$(names "$depends")" || true)
check "Depends and Recommends name no package twice (${both:-none})" test -z "$both"

controls=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||; /^$/d' | LC_ALL=C sort | tr '\n' ' ')
check "the control part holds control and md5sums only: no maintainer scripts, no conffiles" \
    test "$controls" = "control md5sums "

# --- contents ------------------------------------------------------------------------------
expected=(
    "-rwxr-xr-x ./usr/bin/ozmdbviewer"
    "-rw-r--r-- ./usr/share/applications/ozmdbviewer.desktop"
    "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/ozmdbviewer.svg"
    "-rw-r--r-- ./usr/share/man/man1/ozmdbviewer.1.gz"
    "-rw-r--r-- ./usr/share/doc/ozmdbviewer/copyright"
    "-rw-r--r-- ./usr/share/doc/ozmdbviewer/changelog.gz"
    "-rw-r--r-- ./usr/share/doc/ozmdbviewer/odbcinst.ini"
)
icon_sizes=(16 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do
    expected+=("-rw-r--r-- ./usr/share/icons/hicolor/${size}x${size}/apps/ozmdbviewer.png")
done

listing=$(dpkg-deb -c "$deb")
printf '%s\n' "$listing"
files=$(awk '$1 !~ /^d/ { print $1, $6 }' <<<"$listing" | LC_ALL=C sort)
check "the package holds exactly the program, desktop entry, icons, manual page and documents" \
    test "$files" = "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)"
check "every entry is owned by root:root" test -z "$(awk '$2 != "root/root"' <<<"$listing")"
check "every folder is drwxr-xr-x" test -z "$(awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"' <<<"$listing")"

extract=$work/extract
dpkg-deb -x "$deb" "$extract"
check "md5sums match the files" \
    bash -c 'cd "$1" && dpkg-deb --ctrl-tarfile "$2" | tar -xO ./md5sums | md5sum --quiet -c' \
    _ "$extract" "$deb"

binary=$extract/usr/bin/ozmdbviewer
sections=$(readelf -S --wide "$binary")
check "the program is stripped" bash -c '! grep -Eq "\.symtab|\.debug_" <<<"$1"' _ "$sections"
check "the program keeps its file version note" grep -q '\.note\.fileversion' <<<"$sections"
needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
check "the program has no RPATH or RUNPATH" bash -c '! readelf -d "$1" | grep -Eq "RPATH|RUNPATH"' \
    _ "$binary"
# Every library the program is linked against comes from a package that Depends names, as
# dpkg-shlibdeps found them.
libraries=$(ldd "$binary")
for library in $needed; do
    path=$(awk -v name="$library" '$1 == name { print $3 }' <<<"$libraries")
    owner=$(dpkg-query -S "$path" 2>/dev/null | grep -v '^diversion' | head -n 1 | cut -d: -f1) ||
        owner=$(dpkg-query -S "$(realpath "$path")" 2>/dev/null | grep -v '^diversion' |
            head -n 1 | cut -d: -f1) || true
    check "Depends names $owner, the package of $library" grep -qx "$owner" <<<"$(names "$depends")"
done

desktop=$extract/usr/share/applications/ozmdbviewer.desktop
check "desktop-file-validate accepts the desktop entry" desktop-file-validate "$desktop"
check "the desktop entry runs ozmdbviewer" grep -qx 'Exec=ozmdbviewer' "$desktop"
check "the desktop entry's icon is ozmdbviewer" grep -qx 'Icon=ozmdbviewer' "$desktop"
check "the desktop entry's categories" grep -Eqx 'Categories=.*Database;' "$desktop"

# A PNG's width and height: the IHDR chunk's first two big-endian words, after the signature.
png_size() {
    local bytes
    read -ra bytes <<<"$(od -An -tu1 -j16 -N8 "$1")"
    echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}
for size in "${icon_sizes[@]}"; do
    png=$extract/usr/share/icons/hicolor/${size}x${size}/apps/ozmdbviewer.png
    check "the ${size}x${size} icon is a PNG" test "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a
    check "the ${size}x${size} icon is ${size}x${size} pixels" test "$(png_size "$png")" = "${size}x${size}"
done
check "the scalable icon is an SVG" grep -q '<svg ' "$extract/usr/share/icons/hicolor/scalable/apps/ozmdbviewer.svg"

man=$extract/usr/share/man/man1/ozmdbviewer.1.gz
check "the manual page is gzip-compressed" gzip -t "$man"
check "the manual page is ozmdbviewer(1) of version $version" \
    grep -Eq "^\.TH OZMDBVIEWER 1 \"[0-9-]+\" \"OZMDBViewer ${version//./\\.}\"" <<<"$(zcat "$man" | head -n 1)"
doc=$extract/usr/share/doc/ozmdbviewer
check "the changelog's entry is version $version" \
    test "$(zcat "$doc/changelog.gz" | head -n 1 | cut -d' ' -f1,2)" = "ozmdbviewer ($version)"
check "the copyright file is machine-readable" \
    test "$(head -n 1 "$doc/copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
check "the copyright file names Halvex" grep -Eqx 'Copyright: [0-9]{4}(-[0-9]{4})? Halvex' "$doc/copyright"
check "the package's odbcinst.ini is dist/odbcinst.ini" cmp "$src/dist/odbcinst.ini" "$doc/odbcinst.ini"

# --- installing, starting, purging ---------------------------------------------------------
if [[ $(id -u) != 0 ]]; then
    echo "SKIP: installing the package needs root; the installation checks are left out"
    finish
fi
status=$(dpkg-query -W -f='${db:Status-Abbrev}' ozmdbviewer 2>/dev/null) || status=
if [[ -n $status && ${status:1:1} != n ]]; then
    echo "SKIP: ozmdbviewer is already installed here (status '$status'), not by this test;" \
        "the installation checks are left out to leave it as it is"
    finish
fi
for tool in apt-get Xvfb xauth mcookie xdotool; do
    command -v "$tool" >/dev/null || {
        echo "FAIL: $tool is missing; scripts/test installs OZM_TEST_PACKAGES (scripts/common.sh)" >&2
        exit 1
    }
done

apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300)
# Only the package itself may be installed: its dependencies are on the machine already.
simulated=$("${apt[@]}" install -s --no-install-recommends "$deb" | grep '^Inst ' || true)
if [[ $(cut -d' ' -f2 <<<"$simulated") != ozmdbviewer ]]; then
    fail "installing the package would install more than ozmdbviewer:"$'\n'"$simulated"
    finish
fi

odbcinst_state() {
    if [[ -e /etc/odbcinst.ini ]]; then sha256sum /etc/odbcinst.ini | cut -d' ' -f1; else echo absent; fi
}
odbcinst_before=$(odbcinst_state)
# The folders of the package that are on the machine before it is installed; the others must be
# gone after the purge.
existing_dirs=$(awk '$1 ~ /^d/ { print substr($6, 2) }' <<<"$listing" | sed 's|/$||; s|^$|/|' |
    while read -r dir; do [[ ! -d $dir ]] || echo "$dir"; done)

installed=no
# shellcheck disable=SC2317  # run by the trap
cleanup() {
    if [[ $installed == yes ]]; then
        echo "==> Purging ozmdbviewer after a failed check"
        "${apt[@]}" purge -y ozmdbviewer >/dev/null || true
    fi
}
trap cleanup EXIT

echo "==> apt-get install $deb"
installed=yes
check "apt-get installs the package" "${apt[@]}" install -y --no-install-recommends "$deb"
check "dpkg has ozmdbviewer installed" \
    test "$(dpkg-query -W -f='${db:Status-Abbrev}|${Version}' ozmdbviewer)" = "ii |$version"
owned=$(dpkg -L ozmdbviewer)
for entry in "${expected[@]}"; do
    path=${entry#* .}
    check "$path is installed and listed by dpkg -L" bash -c '[[ -f $1 ]] && grep -qxF "$1" <<<"$2"' \
        _ "$path" "$owned"
done
check "installing leaves /etc/odbcinst.ini as it was" test "$(odbcinst_state)" = "$odbcinst_before"

entry=/usr/share/applications/ozmdbviewer.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n 1)
# The command line of the entry, without its field codes (%f, %u, ...).
read -ra command <<<"$(sed -E 's/(^| )%[a-zA-Z]//g' <<<"$exec_line")"
echo "==> Starting '${command[*]}' (Exec= of $entry) under Xvfb"
home=$work/home
mkdir -p "$home/runtime"
chmod 0700 "$home/runtime"
title_status=0
title=$(env -u QT_QPA_PLATFORM HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
    XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" \
    "$here/check_window.sh" "$version" "${command[@]}") ||
    title_status=$?
check "the installed viewer shows a window titled with v$version ('$title') and closes" \
    test "$title_status" = 0
check "its title is the main window's, 'Database Viewer - v$version'" \
    test "$title" = "Database Viewer - v$version"

echo "==> apt-get purge ozmdbviewer"
check "apt-get purges the package" "${apt[@]}" purge -y ozmdbviewer
installed=no
status=$(dpkg-query -W -f='${db:Status-Abbrev}' ozmdbviewer 2>/dev/null) || status=
check "dpkg no longer has ozmdbviewer (status '$status')" test -z "$status" -o "${status:1:1}" = n
left=()
while read -r path; do
    [[ $path != /. ]] || continue
    if [[ -d $path && ! -L $path ]]; then
        grep -qxF "$path" <<<"$existing_dirs" || left+=("$path")
    elif [[ -e $path || -L $path ]]; then
        left+=("$path")
    fi
done <<<"$owned"
check "no file or folder of the package is left (${left[*]:-none})" test "${#left[@]}" = 0
check "purging leaves /etc/odbcinst.ini as it was" test "$(odbcinst_state)" = "$odbcinst_before"

finish
