#!/usr/bin/env bash
# Runs checks of checks.sh on an installed prefix.
#   check-installed.sh PREFIX CHECK...     (CHECK: programs_run, batch_export, ...)
# Exits 0 when all pass, 77 when a check could not run here, 1 otherwise.
set -uo pipefail
prefix=$1
shift
source "$(dirname "$0")/checks.sh"

skipped=0
for check in "$@"; do
  "check_$check" "$prefix"
  (($? == 77)) && skipped=1
done
((failures == 0)) || exit 1
((skipped == 0)) || exit 77
