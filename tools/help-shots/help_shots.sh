#!/usr/bin/env bash
# Pictures for the programs' help pages, taken from the programs themselves
# (their --screenshot option) and from the galleries, so that the help shows
# the windows as this build draws them.
#
# usage: help_shots.sh BIN_DIR DATA_DIR OUT_DIR
#   BIN_DIR   where devtune, sensorlog, sitedoc and the galleries are
#   DATA_DIR  the build's data folder (its demo/ has demo.acp and gbase/)
#   OUT_DIR   the help folder to fill: OUT_DIR/<program>/shots/*.png
#
# Everything runs on Qt's offscreen platform, with a settings file and a
# program folder of its own, no keyring and no workstation: nothing of the
# user's desktop is read or changed. A picture that cannot be taken is said
# and left out; the help pages show their text without it.
set -uo pipefail

bin=$1
data=$2
out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=offscreen
export SARDON_NO_KEYRING=1
export SARDON_NO_SHELL_OPEN=1
export SARDON_HOME="$work/home"
# No session bus: the programs find no workstation, quickly.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$work/home/data" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
ln -s "$data/demo" "$work/home/data/demo"
for program in devtune sensorlog sitedoc; do
    mkdir -p "$out/$program/shots"
done

shot() {   # shot NAME SETTINGS_FILE COMMAND...
    local name=$1 settings=$2
    shift 2
    if SARDON_REGISTRY="$settings" timeout 60 "$@" >"$work/log" 2>&1 && [ -s "$name" ]; then
        echo "help picture: $name"
    else
        echo "help picture not made: $name ($*)" >&2
        tail -5 "$work/log" >&2
    fi
}

# A first start: no settings at all.
: >"$work/empty.ini"
shot "$out/devtune/shots/first-start.png" "$work/empty.ini" \
    "$bin/devtune" --screenshot "$out/devtune/shots/first-start.png" --screenshot-delay 500
shot "$out/sensorlog/shots/first-start.png" "$work/empty.ini" \
    "$bin/sensorlog" --screenshot "$out/sensorlog/shots/first-start.png" --screenshot-delay 500
shot "$out/sitedoc/shots/first-start.png" "$work/empty.ini" \
    "$bin/sitedoc" --screenshot "$out/sitedoc/shots/first-start.png" --screenshot-delay 1500

# The demo data: sensorlog on the demo .acp file, sitedoc on the demo base.
{
    printf '%s\n' '[Software\KAVREL\SARDON\R7700\sensorlog]' '"ACP_SOURCE"=dword:00000000' \
        "\"ACP_FILE\"=\"$data/demo/demo.acp\""
    printf '%s\n' '[SOFTWARE\KAVREL\SARDON\R7700\PlugIns\KVREPORT\settings]' "\"GPath\"=\"$data/demo/gbase/\""
} >"$work/demo.ini"
shot "$out/sensorlog/shots/main.png" "$work/demo.ini" \
    "$bin/sensorlog" --screenshot "$out/sensorlog/shots/main.png" --screenshot-delay 1500
shot "$out/sitedoc/shots/main.png" "$work/demo.ini" \
    "$bin/sitedoc" --screenshot "$out/sitedoc/shots/main.png" --screenshot-delay 3000

# The galleries: devtune's parameter editors, sensorlog's graph types,
# sitedoc's plan view.
shot "$out/devtune/shots/inspector.png" "$work/empty.ini" \
    "$bin/devtune-gallery" --screenshot "$out/devtune/shots/inspector.png"
shot "$out/devtune/shots/inspector-list.png" "$work/empty.ini" \
    "$bin/devtune-gallery" --open "список" --screenshot "$out/devtune/shots/inspector-list.png"
if SARDON_REGISTRY="$work/empty.ini" timeout 120 "$bin/sensorlog-gallery" --shots "$out/sensorlog/shots/graph" \
        >"$work/log" 2>&1; then
    echo "help pictures: $out/sensorlog/shots/graph-*.png"
else
    echo "help pictures not made: sensorlog-gallery" >&2
fi

# Missing pictures never fail the build: the pages read without them.
exit 0
