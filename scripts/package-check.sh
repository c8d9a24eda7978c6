#!/usr/bin/env bash
# Builds the Debian package and checks what a user would get from it: the
# files it holds, its control fields, the desktop entry, the MIME type, the
# man pages, and that the programs unpacked from it start on the system's Qt
# and print the project's version. Exits non-zero on the first failure.
#
# The package is made from the normal build folder (scripts/test.sh's,
# PLEXATO_BUILD_DIR, default build), configured as that script configures
# it: after the tests nothing is left to compile, and the package strips the
# debugging information of that -O2 build. Run alone, it builds everything.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
BUILD=${PLEXATO_BUILD_DIR:-build}

fail() {
    echo "package-check: $*" >&2
    exit 1
}

# The version the package and the programs must carry, read from the source.
version=$(sed -n 's/^project(Plexato VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n "$version" ]] || fail "no version in the project() line of CMakeLists.txt"
arch=$(dpkg --print-architecture)

echo "== Package build ($BUILD, version $version)"
# Options as scripts/test.sh gives them, so its build stays as it is.
cmake -S . -B "$BUILD" -G Ninja -DPLEXATO_WERROR=ON >/dev/null
cmake --build "$BUILD"
deb="$BUILD/plexato_${version}_${arch}.deb"
rm -f "$deb"
(cd "$BUILD" && cpack -G DEB >/dev/null)
[[ -f "$deb" ]] || fail "cpack made no $deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== Contents"
dpkg-deb -c "$deb" >"$work/listing"
# Paths without the leading "." and without a symbolic link's target.
awk '{ sub(/^\./, "", $6); print $6 }' "$work/listing" >"$work/paths"
expected=(
    /usr/bin/plexato /usr/bin/plexato-cli /usr/bin/plexato-sim
    /usr/share/applications/plexato.desktop
    /usr/share/icons/hicolor/scalable/apps/plexato.svg
    /usr/share/mime/packages/plexato.xml
    /usr/share/man/man1/plexato.1.gz /usr/share/man/man1/plexato-cli.1.gz
    /usr/share/man/man1/plexato-sim.1.gz
    /usr/share/doc/plexato/copyright /usr/share/doc/plexato/LICENSE
    /usr/share/doc/plexato/README.md
    /usr/share/plexato/demo/demo.plex
    /usr/share/plexato/demo/lampe-aus.png /usr/share/plexato/demo/lampe-an.png
)
for path in "${expected[@]}"; do
    grep -qxF "$path" "$work/paths" || fail "$path is not in the package"
done
# Exactly the three programs, executable; nothing of the build (test
# programs, the start-up benchmark's baseline) slips in.
programs=$(grep '^/usr/bin/.' "$work/paths" | sort | tr '\n' ' ')
[[ "$programs" == "/usr/bin/plexato /usr/bin/plexato-cli /usr/bin/plexato-sim " ]] ||
    fail "usr/bin holds: $programs"
while read -r mode _ _ _ _ path _; do
    if [[ "$path" == ./usr/bin/?* && "$mode" != -rwxr-xr-x ]]; then
        fail "$path has mode $mode"
    fi
done <"$work/listing"

echo "== Control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == plexato ]] || fail "Package is '$(field Package)'"
[[ "$(field Version)" == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ -n "$(field Maintainer)" && -n "$(field Section)" ]] || fail "no Maintainer or Section"
[[ -n "$(field Description)" ]] || fail "no Description"
depends=$(field Depends)
recommends=$(field Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6serialport6 \
    libqt6svg6 libqcustomplot libc6 libstdc++6; do
    [[ ", $depends" == *", $lib"* ]] || fail "Depends lacks $lib"
done
for pkg in qt6-qpa-plugins fonts-dejavu-core fonts-wqy-microhei; do
    [[ ", $recommends," == *", $pkg,"* ]] || fail "Recommends lacks $pkg"
done
# Every package named must be one this machine has: the build linked
# against them, so a name that is not installed is a wrong one.
for name in $(tr ',|' '\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g'); do
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' ||
        fail "Depends names $name, which is not installed here"
done

echo "== Unpacked copy"
root="$work/root"
dpkg-deb -x "$deb" "$root"
bin="$root/usr/bin"
for program in plexato plexato-cli plexato-sim; do
    # Installed programs look for Qt in the system only, and carry no
    # debugging information.
    if readelf -d "$bin/$program" | grep -Eq 'RPATH|RUNPATH'; then
        fail "$program has a library search path"
    fi
    if readelf -S "$bin/$program" | grep -q '\.debug_info'; then
        fail "$program is not stripped"
    fi
done
run() { env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
out=$(run "$bin/plexato" --version)
[[ "$out" == "Plexato $version" ]] || fail "plexato --version printed '$out'"
out=$(run "$bin/plexato-cli" --version)
[[ "$out" == "plexato-cli $version" ]] || fail "plexato-cli --version printed '$out'"
# Whole outputs are captured first: grep -q stopping early would break the
# program's pipe.
out=$(run "$bin/plexato-cli" --help) || fail "plexato-cli --help failed"
grep -q '^Usage: plexato-cli COMMAND' <<<"$out" || fail "plexato-cli --help printed no usage"
out=$(run "$bin/plexato-sim" --help) || fail "plexato-sim --help failed"
grep -q '^Usage: plexato-sim ' <<<"$out" || fail "plexato-sim --help printed no usage"
# The installed core does real work: a frame decodes, the demo project loads.
out=$(printf '#5F12,3;' | run "$bin/plexato-cli" decode)
[[ "$out" == $'#5F12,3;\tvalid\t5\tF\t12.3\tactive' ]] || fail "decode printed '$out'"
run "$bin/plexato-cli" project check "$root/usr/share/plexato/demo/demo.plex" >"$work/check"
grep -q $'^PXGENERAL\t' "$work/check" || fail "the installed demo project does not load"

# The desktop program opens its window and the installed demo project: it
# saves a picture of the window 3 s after its start-up, then it is stopped.
shot="$work/start.png"
PLEXATO_SCREENSHOT=$shot QT_QPA_PLATFORM=offscreen timeout 120 \
    env -u LD_LIBRARY_PATH "$bin/plexato" "$root/usr/share/plexato/demo/demo.plex" \
    -lang=en -runmode >"$work/start.log" 2>&1 &
plexato_pid=$!
for ((i = 0; i < 1000; i++)); do
    [[ -s "$shot" ]] && break
    kill -0 "$plexato_pid" 2>/dev/null || break
    sleep 0.1
done
sleep 0.5 # the picture may still be being written
kill "$plexato_pid" 2>/dev/null || true
wait "$plexato_pid" 2>/dev/null || true
if [[ "$(head -c 8 "$shot" 2>/dev/null | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]]; then
    cat "$work/start.log" >&2
    fail "the unpacked plexato did not show its window"
fi

echo "== Desktop entry, MIME type, man pages"
desktop="$root/usr/share/applications/plexato.desktop"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop"
else
    echo "desktop-file-validate not found: desktop entry not validated"
fi
grep -qx 'Exec=plexato %f' "$desktop" || fail "the desktop entry does not start plexato %f"
grep -qx 'MimeType=application/x-plexato-project;' "$desktop" || fail "desktop entry MimeType"
grep -qx 'Icon=plexato' "$desktop" || fail "desktop entry Icon"
for key in GenericName Comment; do
    grep -q "^$key=." "$desktop" || fail "the desktop entry has no $key"
    for lang in de zh_CN; do
        grep -q "^$key\[$lang\]=." "$desktop" || fail "the desktop entry has no ${key}[$lang]"
    done
done
if command -v xmllint >/dev/null; then
    xmllint --noout "$root/usr/share/icons/hicolor/scalable/apps/plexato.svg" ||
        fail "the icon is not well-formed XML"
fi
if command -v update-mime-database >/dev/null; then
    mkdir -p "$work/mime/packages"
    cp "$root/usr/share/mime/packages/plexato.xml" "$work/mime/packages/"
    update-mime-database "$work/mime" >"$work/mime.log" 2>&1 || {
        cat "$work/mime.log" >&2
        fail "update-mime-database refused the MIME type"
    }
    grep -q ':application/x-plexato-project:\*\.plex' "$work/mime/globs2" ||
        fail "the MIME database has no *.plex glob"
    grep -qx 'application/x-plexato-project text/plain' "$work/mime/subclasses" ||
        fail "the MIME type is no kind of text/plain"
    for lang in de zh_CN; do
        grep -q "<comment xml:lang=\"$lang\">." "$work/mime/application/x-plexato-project.xml" ||
            fail "the MIME type has no $lang comment"
    done
else
    echo "update-mime-database not found: MIME type not checked"
fi
for page in plexato plexato-cli plexato-sim; do
    file="$root/usr/share/man/man1/$page.1.gz"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" >"$work/man.txt" 2>"$work/man.err"
    if [[ -s "$work/man.err" ]]; then
        cat "$work/man.err" >&2
        fail "man page $page.1 renders with warnings"
    fi
    if ! grep -q '^NAME' "$work/man.txt" || ! grep -q "^       $page " "$work/man.txt"; then
        fail "man page $page.1 has no NAME section for $page"
    fi
done

echo "package check passed: $deb ($(du -k "$deb" | cut -f1) KiB) in $((SECONDS - started)) s"
