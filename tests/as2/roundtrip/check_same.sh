#!/usr/bin/env bash
# The corpus movies listed in same.txt came out `same` from the ActionScript
# 1/2 round trip (scripts/as2-roundtrip.sh); this check runs the round trip
# again on a sample of them and fails when one no longer does.
#
#   check_same.sh BUILD_DIR
#
# TARNEL_AS2_ROUNDTRIP_SAMPLE sets how many listed movies run (default 10,
# 0 = all), spread evenly over the list. Status 77 (skip) when the corpus or
# a tool is missing, unless TARNEL_AS3_ORACLES=required (the same player and
# browser as the ActionScript 3 round trip).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${1:?usage: check_same.sh BUILD_DIR}"
corpus="${TARNEL_CORPUS:-$root/../shared/corpus}"
required=0
[ "${TARNEL_AS3_ORACLES:-}" = "required" ] && required=1

if [ ! -d "$corpus" ]; then
  echo "as2 round trip: skipped, the corpus is not present"
  exit 77
fi
mapfile -t listed < <(grep -v -e '^\s*#' -e '^\s*$' "$here/same.txt")
if [ ${#listed[@]} -eq 0 ]; then
  echo "as2 round trip: no movie is listed in $here/same.txt" >&2
  exit 1
fi
sample="${TARNEL_AS2_ROUNDTRIP_SAMPLE:-10}"
movies=()
if [ "$sample" -le 0 ] || [ "$sample" -ge ${#listed[@]} ]; then
  for m in "${listed[@]}"; do movies+=("$corpus/$m"); done
else
  for ((i = 0; i < sample; i++)); do movies+=("$corpus/${listed[$((i * ${#listed[@]} / sample))]}"); done
fi

status=0
report="$(TARNEL_BUILD="$build" "$root/scripts/as2-roundtrip.sh" "${movies[@]}" 2>&1)" || status=$?
echo "${report//$corpus\//}"
if [ "$status" -eq 77 ]; then
  if [ "$required" = 1 ]; then
    echo "as2 round trip: a tool is missing, and TARNEL_AS3_ORACLES=required" >&2
    exit 1
  fi
  exit 77
fi
# A movie whose own trace changed between two runs proves nothing either way;
# everything else must still be `same`.
bad="$(grep -E ': (differs|no-compile|no-run)' <<<"$report" || true)"
if [ -n "$bad" ]; then
  echo "as2 round trip: listed movies that are no longer the same:" >&2
  echo "${bad//$corpus\//}" >&2
  exit 1
fi
grep -q ': same' <<<"$report" || { echo "as2 round trip: no movie came out the same" >&2; exit 1; }
