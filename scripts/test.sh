#!/usr/bin/env bash
# Installs what is missing, builds, checks the formatting and the tests' waits (check-waits.sh)
# and runs every test headless.
# Extra arguments go to CMake, e.g. ./scripts/test.sh -DCORVEL_SANITIZE=ON
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

corvel_install_packages
corvel_install_compiler
"$CORVEL_ROOT/scripts/check-format.sh"
"$CORVEL_ROOT/scripts/check-waits.sh"
corvel_build "$@"

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
ctest --test-dir "$CORVEL_BUILD_DIR" --output-on-failure --parallel "${CORVEL_JOBS:-$(nproc)}"
