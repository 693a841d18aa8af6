#!/usr/bin/env bash
# Installs what is missing, builds vasp and the editor program, and starts
# the editor from the build directory, which holds its runtime files (font,
# palette, default texture, settings, entity classes). Arguments are passed
# on to vasp.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-deps.sh
vasp_install_missing_packages
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"${VASP_JOBS:-$(nproc)}" --target vasp vasp-editor
cd build
exec ./vasp "$@"
