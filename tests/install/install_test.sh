#!/usr/bin/env bash
# Installs the suite into a temporary prefix and runs it from there as an
# installed copy is run: every program and tool answers --help and
# --version, devtune reaches the stand-in started by D-Bus activation from
# the installed service file, and nothing installed looks up a file in the
# source or build tree.
#
# usage: install_test.sh SOURCE_DIR BUILD_DIR VERSION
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
    grep -qx "Exec=$program" "$desktop" || fail "$desktop does not start $program"
    grep -q '^Name\[ru\]=' "$desktop" || fail "$desktop has no Russian name"
    grep -qx "Icon=sardon-$program" "$desktop" || fail "$desktop names another icon"
    [ -f "$prefix/share/icons/hicolor/scalable/apps/sardon-$program.svg" ] || fail "no icon for $program"
done
bus_name=$(sed -n 's/^Name=//p' "$prefix"/share/dbus-1/services/*.service)
grep -qx "Exec=$prefix/bin/r7700sim -v 0" "$prefix/share/dbus-1/services/$bus_name.service" \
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
echo "install test: ${#programs[@]} programs answered --help and --version; devtune reached the activated stand-in"
