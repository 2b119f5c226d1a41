#!/usr/bin/env bash
# Installs what is missing, builds and starts the client.
# When no daemon is installed in the daemon folder, installs the stand-in daemon there (built
# from tests/support/standin) with its demo option, and points the client at the stand-in's
# sign-in pages. A real installed daemon is never touched.
# Extra arguments go to the client.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

corvel_install_packages
corvel_install_compiler
corvel_build

daemon_folder="${XDG_DATA_HOME:-$HOME/.local/share}/corveld"
# CORVEL_DAEMON_NAME renames the program the client starts and looks for, so the stand-in goes
# under that name too.
daemon="$daemon_folder/bin/${CORVEL_DAEMON_NAME:-corveld}"
# Written beside the stand-in, and only there: it tells our stand-in from a real daemon,
# and the stand-in reads its options from it.
marker="$daemon_folder/bin/STANDIN"
standin="$CORVEL_BUILD_DIR/tests/support/standin/corveld"

# The port of the <gui><address> element of config.xml, empty when there is none.
gui_port() {
    sed -n '/<gui/,/<\/gui>/s|.*<address>[^<]*:\([0-9][0-9]*\)</address>.*|\1|p' "$1" | head -n 1
}

free_port() {
    local port
    for _ in $(seq 1 100); do
        port=$((20000 + RANDOM % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    echo "No free port found on 127.0.0.1" >&2
    exit 1
}

if [ -e "$daemon" ] && [ ! -f "$marker" ]; then
    echo "Using the daemon installed in $daemon_folder."
else
    if [ ! -x "$standin" ]; then
        echo "The stand-in daemon was not built ($standin); build with CORVEL_BUILD_TESTS=ON." >&2
        exit 1
    fi
    mkdir -p "$daemon_folder/bin"
    # Replaced by renaming, so a stand-in that is still running keeps its old file.
    install -m 755 "$standin" "$daemon.new"
    mv -f "$daemon.new" "$daemon"
    echo "--demo" >"$marker"
    config="$daemon_folder/config.xml"
    # An existing file may carry the client's own entries; it is only read.
    if [ ! -f "$config" ]; then
        port=$(free_port)
        cat >"$config" <<XML
<configuration version="37">
    <gui enabled="true" tls="false" debugging="false">
        <address>127.0.0.1:$port</address>
    </gui>
</configuration>
XML
    fi
    port=$(gui_port "$config")
    port=${port:-8384}
    export CORVEL_WEB_BASE="http://127.0.0.1:$port"
    echo "Trying the client with the stand-in daemon: $daemon on 127.0.0.1:$port (demo data)."
fi

# The login window's browser cannot keep its sandbox in a process run as root.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

exec "$CORVEL_BUILD_DIR/app/corvel" "$@"
