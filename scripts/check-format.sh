#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format (the Debian
# package, with the project's .clang-format) makes of it, and names the files.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-deps.sh
vasp_install_packages clang-format
mapfile -t files < <(git ls-files '*.cpp' '*.h')
unformatted=()
for file in "${files[@]}"; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "error: not formatted with clang-format (run: clang-format -i FILE):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "all ${#files[@]} C++ files formatted"
