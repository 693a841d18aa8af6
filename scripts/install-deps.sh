#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing, with
# apt-get as root or through sudo. Sourced by the other scripts.
# locales: the sources from which the number-format tests make a locale with
# a decimal comma when none is installed.
vasp_install_missing_packages() {
  vasp_install_packages cmake g++ ninja-build qt6-base-dev zlib1g-dev libpng-dev libgtest-dev libbenchmark-dev \
    locales
}

# The fuzzing build (fuzz/run.sh): clang and its runtimes, libFuzzer among them.
vasp_install_missing_fuzz_packages() {
  vasp_install_packages clang libclang-rt-dev
}

# Installs those of the given packages that are missing.
vasp_install_packages() {
  local need=() pkg sudo=""
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${need[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "error: missing packages (${need[*]}) and neither root nor sudo is available" >&2
      return 1
    fi
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
}
