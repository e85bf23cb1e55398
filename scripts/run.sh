#!/usr/bin/env bash
# Installs what is missing, builds xyscope and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
xyscope_install "${XYSCOPE_PACKAGES[@]}"
xyscope_build "$XYSCOPE_BUILD" -DCMAKE_BUILD_TYPE=Release -DXYSCOPE_TESTS=OFF -DXYSCOPE_BENCHMARKS=OFF
exec "$XYSCOPE_BUILD/xyscope"
