#!/usr/bin/env bash
# Installs the suite into a temporary prefix and runs it from there as an
# installed copy is run: every program and tool answers --help and
# --version, devtune reaches the stand-in started by D-Bus activation from
# the installed service file, and nothing installed looks up a file in the
# source or build tree. What desktops and software centres read (menu
# entries, icons, the .acp file type, metainfo) and the manual pages are
# checked as installed; the two Debian packages are made and checked for
# their split, their fields and by lintian.
#
# usage: install_test.sh SOURCE_DIR BUILD_DIR VERSION PACKAGE_FILES
# PACKAGE_FILES is the build's SARDON_PACKAGE_FILES: without them (the
# sanitizer build) there are no manual pages or PNG icons, and no packages
# are made.
set -euo pipefail

if [ "${1:-}" = "--installed" ]; then
    shift
    mode=installed
else
    mode=outer
fi

fail() { echo "install test: $*" >&2; exit 1; }

# Waits until FILE holds TEXT (a fixed string), at most SECONDS.
wait_for_text() {   # wait_for_text FILE TEXT SECONDS
    local deadline=$((SECONDS + $3))
    until grep -qF -- "$2" "$1" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

# Runs inside strace: everything below runs the installed copy only.
run_installed() {   # run_installed PREFIX WORK VERSION BUS_NAME PROGRAMS...
    local prefix=$1 work=$2 version=$3 bus_name=$4; shift 4
    local program out
    for program in "$@"; do
        out=$("$prefix/bin/$program" --help 2>"$work/stderr") || fail "$program --help failed: $(cat "$work/stderr")"
        grep -q '^Usage:' <<<"$out" || fail "$program --help printed no usage: $out"
        out=$("$prefix/bin/$program" --version 2>"$work/stderr") || fail "$program --version failed"
        [ "$out" = "$program $version" ] || fail "$program --version printed '$out', not '$program $version'"
    done

    # sensorlog started as its menu entry starts it on an .acp file (Exec=
    # sensorlog %f); the trace shows whether it read the file.
    "$prefix/bin/sensorlog" --screenshot "$work/sensorlog.png" --screenshot-delay 1000 \
        "$prefix/share/sardon/data/demo/demo.acp" >"$work/sensorlog.log" 2>&1 \
        || fail "sensorlog on the demo .acp file failed: $(cat "$work/sensorlog.log")"

    # devtune connects at start as the demo installation's operator; the
    # stand-in is not running, so the session bus must start it.
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$bus_name" | grep -q 'boolean false' \
        || fail "the stand-in runs before devtune asked for it"
    "$prefix/bin/devtune" -v 1 >"$work/devtune.log" 2>&1 &
    local devtune=$!
    if ! wait_for_text "$work/devtune.log" "connected as" 60; then
        kill "$devtune" 2>/dev/null || true
        fail "devtune did not connect to the activated stand-in: $(cat "$work/devtune.log")"
    fi
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$bus_name" | grep -q 'boolean true' \
        || fail "devtune connected, but not to the activated stand-in"
    kill "$devtune"
    wait "$devtune" || true
}

if [ $mode = installed ]; then
    run_installed "$@"
    exit 0
fi

source_dir=$(readlink -f "$1")
build_dir=$(readlink -f "$2")
version=$3
case "${4:-OFF}" in ON|on|1|TRUE|true) package_files=1 ;; *) package_files=0 ;; esac
work=$(mktemp -d "${TMPDIR:-/tmp}/sardon-install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"

# What a desktop and a session bus need from the installed copy.
programs=(devtune sensorlog r7700sim acpgen acpdump gbasegen gbasedump)
[ -x "$build_dir/bin/sitedoc" ] && programs+=(sitedoc)
for program in "${programs[@]}"; do
    [ -x "$prefix/bin/$program" ] || fail "$program is not installed in bin/"
done
for program in devtune sensorlog sitedoc; do
    [ -x "$build_dir/bin/$program" ] || continue
    desktop=$prefix/share/applications/sardon-$program.desktop
    [ -f "$desktop" ] || fail "no desktop entry for $program"
    desktop-file-validate "$desktop" || fail "$desktop is not a valid desktop entry"
    exec_line=$program
    [ $program = sensorlog ] && exec_line="sensorlog %f"
    grep -qx "Exec=$exec_line" "$desktop" || fail "$desktop does not start '$exec_line'"
    grep -q '^Name\[ru\]=' "$desktop" || fail "$desktop has no Russian name"
    grep -qx "Icon=sardon-$program" "$desktop" || fail "$desktop names another icon"
    grep -qx "StartupNotify=true" "$desktop" || fail "$desktop does not announce its start"
    [ -f "$prefix/share/icons/hicolor/scalable/apps/sardon-$program.svg" ] || fail "no icon for $program"
    if [ $package_files = 1 ]; then
        for size in 16 22 24 32 48 64 128 256; do
            png=$prefix/share/icons/hicolor/${size}x$size/apps/sardon-$program.png
            file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png is no $size x $size PNG icon"
        done
    fi
    # What software centres list: valid, and naming this menu entry.
    metainfo=$prefix/share/metainfo/ru.kavrel.sardon.$program.metainfo.xml
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 \
        || fail "$metainfo is not valid: $(cat "$work/appstream.log")"
    grep -q "<launchable type=\"desktop-id\">sardon-$program.desktop</launchable>" "$metainfo" \
        || fail "$metainfo does not name sardon-$program.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "$metainfo does not name version $version"
done

# The .acp file type: sensorlog's entry opens it, and the type database made
# from the installed definition knows it by name and by content (the first
# bytes of the demo file, the header record worked out by hand).
grep -qx 'MimeType=application/x-sardon-acp;' "$prefix/share/applications/sardon-sensorlog.desktop" \
    || fail "sensorlog's entry does not open .acp files"
[ "$(head -c 7 "$prefix/share/sardon/data/demo/demo.acp" | od -An -tx1 | tr -d ' \n')" = 000400e1d428af ] \
    || fail "the demo .acp file does not start with the header the type's magic matches"
grep -qF 'value="\x00\x04\x00\xe1\xd4\x28\xaf"' "$prefix/share/mime/packages/sardon.xml" \
    || fail "the .acp type's magic is not the file header"
update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1 || fail "update-mime-database: $(cat "$work/mime.log")"
grep -qx 'application/x-sardon-acp:\*\.acp' <(cut -d: -f2- "$prefix/share/mime/globs2") \
    || fail "the type database does not map *.acp to application/x-sardon-acp"

# Manual pages, made from each program's --help.
if [ $package_files = 1 ]; then
    for program in "${programs[@]}"; do
        page=$prefix/share/man/man1/$program.1.gz
        [ -f "$page" ] || fail "no manual page for $program"
        gzip -t "$page" || fail "$page is not gzip"
        text=$(zcat "$page")
        grep -qi "^\.TH \"\?$program\"\? \"\?1" <<<"$text" || fail "$page is not section 1 of $program"
        grep -q '^Needs:' <<<"$text" || fail "$page lacks what $program needs"
        grep -q 'verbosity' <<<"$text" || fail "$page lacks the options of $program"
    done
fi
for package in sardon sardon-tools; do
    [ -f "$prefix/share/doc/$package/copyright" ] || fail "no copyright file for $package"
    zcat "$prefix/share/doc/$package/changelog.gz" | head -1 | grep -q "^$package ($version)" \
        || fail "the changelog of $package does not start with version $version"
done
bus_name=$(sed -n 's/^Name=//p' "$prefix"/share/dbus-1/services/*.service)
grep -qx "Exec=$prefix/bin/r7700sim -v 0 --exit-when-idle 60" "$prefix/share/dbus-1/services/$bus_name.service" \
    || fail "the service file does not start the installed r7700sim"
for file in help/devtune/index.html demo/installation.xml demo/gbase/ghbase.dat demo/symbols/sensors.bmp demo/demo.acp; do
    [ -f "$prefix/share/sardon/data/$file" ] || fail "share/sardon/data/$file is not installed"
done

# A clean user: no settings but the demo operator's, no keyring, no folder of
# the suite's own in the environment, a working folder outside both trees.
home=$work/home
mkdir -p "$home"
printf '%s\n' '[Software\KAVREL\SARDON\R7700\PlugIns\Devtune]' '"Login"="VADOZADIV"' \
    '"PassWord"="1234"' '"Flags"=dword:00000072' >"$work/registry.ini"
cd "$work"
# The part that runs under strace is a copy, so that reading this script is
# no lookup in the source tree.
cp "$0" "$work/run_installed.sh"
# strace follows the bus daemon and so the stand-in it activates.
env -u SARDON_HOME -u OLDPWD HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_DATA_DIRS="$prefix/share" XDG_RUNTIME_DIR="$work" \
    SARDON_REGISTRY="$work/registry.ini" SARDON_NO_KEYRING=1 SARDON_NO_SHELL_OPEN=1 \
    QT_QPA_PLATFORM=offscreen \
    strace -f -qq -e trace=%file -o "$work/trace.log" \
    dbus-run-session -- bash "$work/run_installed.sh" --installed "$prefix" "$work" "$version" "$bus_name" "${programs[@]}"

# Any path of either tree named by a file call of an installed process.
if grep -F -e "\"$source_dir/" -e "\"$build_dir/" "$work/trace.log" | grep -vF "\"$work/" >"$work/lookups.log"; then
    fail "installed programs looked up files in the source or build tree:
$(head -20 "$work/lookups.log")"
fi
grep -q "r7700sim" "$work/trace.log" || fail "the trace shows no r7700sim: the check above saw nothing of it"
grep -qE "open[a-z0-9]*\(.*\"$prefix/share/sardon/data/demo/demo.acp\"" "$work/trace.log" \
    || fail "sensorlog given the demo .acp file did not open it"

# The packages: the programs alone in one, the stand-in and the data tools in
# the other, which needs the first (the demo data the stand-in serves).
if [ $package_files = 1 ]; then
    (cd "$build_dir" && cpack --config CPackConfig.cmake -B "$work/package") >"$work/cpack.log" 2>&1 \
        || fail "cpack failed: $(tail -20 "$work/cpack.log")"
    arch=$(dpkg --print-architecture)
    main_deb=$work/package/sardon_${version}_$arch.deb
    tools_deb=$work/package/sardon-tools_${version}_$arch.deb
    [ -f "$main_deb" ] && [ -f "$tools_deb" ] || fail "cpack made $(ls "$work/package"/*.deb 2>/dev/null), not the two packages"
    [ "$(ls "$work/package"/*.deb | wc -l)" = 2 ] || fail "cpack made more than the two packages: $(ls "$work/package"/*.deb)"
    dpkg-deb -c "$main_deb" | awk '{print $6}' >"$work/main.list"
    dpkg-deb -c "$tools_deb" | awk '{print $6}' >"$work/tools.list"
    for program in "${programs[@]}"; do
        case $program in
            devtune|sensorlog|sitedoc) inside=main.list; outside=tools.list ;;
            *) inside=tools.list; outside=main.list ;;
        esac
        grep -qx "./usr/bin/$program" "$work/$inside" || fail "$program is not in its package (${inside%.list})"
        grep -qx "./usr/bin/$program" "$work/$outside" && fail "$program is in the other package (${outside%.list})"
        grep -qx "./usr/share/man/man1/$program.1.gz" "$work/$inside" || fail "the manual page of $program is not beside it"
    done
    grep -q '/dbus-1/services/' "$work/main.list" && fail "the programs' package activates the stand-in"
    grep -qx "./usr/share/dbus-1/services/$bus_name.service" "$work/tools.list" || fail "the tools' package lacks the service file"
    for list in main tools; do
        grep -q '^\./usr/share/doc/sardon[^/]*/copyright$' "$work/$list.list" || fail "the $list package has no copyright file"
        grep -q '^\./usr/share/doc/sardon[^/]*/changelog.gz$' "$work/$list.list" || fail "the $list package has no changelog"
    done
    dpkg-deb -f "$tools_deb" Depends | grep -qF "sardon (= $version)" || fail "sardon-tools does not depend on sardon $version"
    dpkg-deb -f "$main_deb" Depends | grep -q 'xdg-utils' || fail "sardon does not depend on xdg-utils"
    for deb in "$main_deb" "$tools_deb"; do
        maintainer=$(dpkg-deb -f "$deb" Maintainer)
        [[ "$maintainer" =~ ^[^@]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "$deb: no maintainer address: $maintainer"
        [[ "$maintainer" == *@localhost* ]] && fail "$deb: the maintainer is at localhost"
        long=$(dpkg-deb -f "$deb" Description | awk 'length > 80')
        [ -z "$long" ] || fail "$deb: description lines wider than 80 columns: $long"
    done
    lintian --fail-on error "$main_deb" "$tools_deb" >"$work/lintian.log" 2>&1 \
        || fail "lintian reports errors: $(grep '^E:' "$work/lintian.log" || cat "$work/lintian.log")"
fi

echo "install test: ${#programs[@]} programs answered --help and --version; devtune reached the activated stand-in"
