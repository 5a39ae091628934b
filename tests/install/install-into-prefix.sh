#!/usr/bin/env bash
# Installs the build into a fresh prefix, as `cmake --install` does for a
# user, and checks that every file is where it belongs. The other install
# tests run the programs from that prefix.
#   install-into-prefix.sh BUILD_DIR PREFIX
set -uo pipefail
build_dir=$1 prefix=$2
source "$(dirname "$0")/checks.sh"

rm -rf "$prefix"
if ! cmake --install "$build_dir" --prefix "$prefix" >"$prefix.log" 2>&1; then
  cat "$prefix.log"
  fail install "cmake --install failed"
  exit 1
fi
check_layout "$prefix"
((failures == 0))
