#!/usr/bin/env bash
# Installs the Debian packages pairlane needs to build, test, run and package. With --ci also the
# checkers CI runs on the installed files and the package. Idempotent: runs `apt-get update` and
# `apt-get install` only when something is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config git
    clang clang-format libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsqlite3-dev libcurl4-openssl-dev ca-certificates
    libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
    libfontconfig-dev fontconfig fonts-noto-color-emoji fonts-wqy-microhei
    nlohmann-json3-dev libcli11-dev
    mono-mcs mono-runtime
    python3 help2man dpkg-dev
)
if [ "${1:-}" = "--ci" ]; then
    PACKAGES+=(desktop-file-utils appstream lintian clang-tidy)
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "pairlane: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        SUDO=sudo
    else
        echo "pairlane: these Debian packages are missing; install them as root with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
else
    SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
