#!/usr/bin/env bash
# The corpus movies listed in tests/LANG/roundtrip/same.txt came out `same`
# from the round trip of that language (scripts/LANG-roundtrip.sh); this
# check runs the round trip again on a sample of them and fails when one no
# longer does.
#
#   roundtrip_check_same.sh as2|as3 BUILD_DIR
#
# TARNEL_AS2_ROUNDTRIP_SAMPLE / TARNEL_AS3_ROUNDTRIP_SAMPLE set how many listed
# movies run (default 10, 0 = all), spread evenly over the list. Status 77
# (skip) when the corpus or a tool is missing, unless TARNEL_AS3_ORACLES=required
# (both round trips use the same player, browser and compilers' runtime).
set -euo pipefail
lang="${1:?usage: roundtrip_check_same.sh as2|as3 BUILD_DIR}"
build="${2:?usage: roundtrip_check_same.sh as2|as3 BUILD_DIR}"
case "$lang" in as2 | as3) ;; *) echo "roundtrip_check_same.sh: unknown language $lang" >&2; exit 2 ;; esac
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
list="$root/tests/$lang/roundtrip/same.txt"
corpus="${TARNEL_CORPUS:-$root/../shared/corpus}"
required=0
[ "${TARNEL_AS3_ORACLES:-}" = "required" ] && required=1

if [ ! -d "$corpus" ]; then
  echo "$lang round trip: skipped, the corpus is not present"
  exit 77
fi
mapfile -t listed < <(grep -v -e '^\s*#' -e '^\s*$' "$list")
if [ ${#listed[@]} -eq 0 ]; then
  echo "$lang round trip: no movie is listed in $list" >&2
  exit 1
fi
sample_var="TARNEL_${lang^^}_ROUNDTRIP_SAMPLE"
sample="${!sample_var:-10}"
movies=()
if [ "$sample" -le 0 ] || [ "$sample" -ge ${#listed[@]} ]; then
  for m in "${listed[@]}"; do movies+=("$corpus/$m"); done
else
  for ((i = 0; i < sample; i++)); do movies+=("$corpus/${listed[$((i * ${#listed[@]} / sample))]}"); done
fi

status=0
report="$(TARNEL_BUILD="$build" "$root/scripts/$lang-roundtrip.sh" "${movies[@]}" 2>&1)" || status=$?
echo "${report//$corpus\//}"
if [ "$status" -eq 77 ]; then
  if [ "$required" = 1 ]; then
    echo "$lang round trip: a tool is missing, and TARNEL_AS3_ORACLES=required" >&2
    exit 1
  fi
  exit 77
fi
# A movie whose own trace changed between two runs proves nothing either way;
# everything else must still be `same`.
bad="$(grep -E ': (differs|no-compile|no-run)' <<<"$report" || true)"
if [ -n "$bad" ]; then
  echo "$lang round trip: listed movies that are no longer the same:" >&2
  echo "${bad//$corpus\//}" >&2
  exit 1
fi
grep -q ': same' <<<"$report" || { echo "$lang round trip: no movie came out the same" >&2; exit 1; }
