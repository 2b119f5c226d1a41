# Shared by run.sh and test.sh: install what is missing, then configure and build.
# Sourced, not run; expects "set -euo pipefail" from the caller.

CORVEL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORVEL_BUILD_DIR="${CORVEL_BUILD_DIR:-$CORVEL_ROOT/build}"

corvel_install_packages() {
    local wanted missing=() pkg
    wanted="$(grep -Ev '^\s*(#|$)' "$CORVEL_ROOT/scripts/packages.txt") ${CORVEL_EXTRA_PACKAGES:-}"
    for pkg in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
            exit 1
        fi
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# CORVEL_CXX picks the C++ compiler (e.g. clang++; the default is the system's, g++). Debian
# names the package after the compiler's command, less its "++".
corvel_install_compiler() {
    [ -z "${CORVEL_CXX:-}" ] && return 0
    command -v "$CORVEL_CXX" >/dev/null 2>&1 && return 0
    CORVEL_EXTRA_PACKAGES="${CORVEL_CXX%++}" corvel_install_packages
}

# CORVEL_JOBS caps the parallel compile and test jobs (default: what the machine offers).
corvel_build() {
    local compiler=()
    [ -n "${CORVEL_CXX:-}" ] && compiler=(-DCMAKE_CXX_COMPILER="$CORVEL_CXX")
    cmake -S "$CORVEL_ROOT" -B "$CORVEL_BUILD_DIR" -G Ninja "${compiler[@]}" "$@"
    cmake --build "$CORVEL_BUILD_DIR" --parallel ${CORVEL_JOBS:+"$CORVEL_JOBS"}
}
