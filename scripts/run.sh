#!/usr/bin/env bash
# Installs what is missing, builds and starts the client.
# Extra arguments go to the client.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

corvel_install_packages
corvel_build

exec "$CORVEL_BUILD_DIR/app/corvel" "$@"
