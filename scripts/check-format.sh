#!/usr/bin/env bash
# Checks that every C++ file of the tree is formatted as .clang-format says;
# prints the files that are not. scripts/check-format.sh --fix formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One clang-format per core over all files; each misplaced line is reported
# as FILE:LINE:COLUMN.
report="$(printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" clang-format --dry-run 2>&1 |
  grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | cut -d: -f1 | sort -u || true)"
if [ -n "$report" ]; then
  echo "not formatted (scripts/check-format.sh --fix formats them):" >&2
  printf '%s\n' "$report" | sed 's/^/  /' >&2
  exit 1
fi
