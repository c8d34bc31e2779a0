#!/usr/bin/env bash
# Whole-process and per-file speed comparisons, reported as ratios:
#  1. `tarnel info` and `tarnel list` against a bare zlib program on the
#     smallest and the largest corpus movie (hyperfine when installed);
#  2. load-and-catalog per file in one process against the npm swf-parser in
#     one Node process, over the corpus (or the first N files: BENCH_FILES=N),
#     as the geometric mean of per-file ratios.
# Needs the corpus (../shared/corpus); runs in build/ like the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus="${TARNEL_CORPUS_DIR:-../shared/corpus}"
[ -d "$corpus" ] || { echo "bench-compare: no corpus at $corpus" >&2; exit 1; }
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tarnel Tarnel tarnel_catalog_times tarnel_bare_inflate >/dev/null
out="build/bench-compare"
mkdir -p "$out"

find "$corpus" -name '*.swf' -type f -printf '%s\t%p\n' | sort -n > "$out/by-size.tsv"
small="$(awk -F'\t' '$1 > 200 {print $2; exit}' "$out/by-size.tsv")"
large="$(tail -n 1 "$out/by-size.tsv" | cut -f2)"

echo "== whole process: tarnel against a bare zlib inflate"
for movie in "$small" "$large"; do
  echo "-- $(basename "$(dirname "$movie")")/$(basename "$movie") ($(stat -c %s "$movie") bytes)"
  if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 3 --runs 30 --style basic \
      "build/bench/tarnel_bare_inflate $movie" "build/cli/tarnel info $movie" "build/cli/tarnel list $movie" 2>&1 |
      grep -E '^ *(Time|[0-9.]+ ± .* times faster|build/)' || true
  else
    for cmd in "build/bench/tarnel_bare_inflate" "build/cli/tarnel info" "build/cli/tarnel list"; do
      /usr/bin/time -f "  %e s  %M KB  $cmd" $cmd "$movie" >/dev/null
    done
  fi
done

echo "== peak memory of tarnel list on the 20 largest movies, against 3x the body + 64 MB"
tail -n 20 "$out/by-size.tsv" | cut -f2 | while read -r movie; do
  body=$(od -An -tu4 -j4 -N4 "$movie" | tr -d ' ')
  /usr/bin/time -o "$out/rss.txt" -f '%M' build/cli/tarnel list "$movie" >/dev/null 2>&1 || true
  kb=$(tail -n 1 "$out/rss.txt")
  awk -v kb="$kb" -v body="$body" -v m="$movie" 'BEGIN {
    limit = 3 * body / 1024 + 65536
    printf "  %6.1f MB peak, body %6.1f MB, %.2f of the limit  %s\n", kb / 1024, body / 1048576, kb / limit, m }'
done

echo "== per file, one process each: catalog against swf-parser"
if ! command -v node >/dev/null; then echo "bench-compare: node is missing" >&2; exit 1; fi
node_dir="build/bench-node"
mkdir -p "$node_dir"
cp bench/compare/package.json bench/compare/parser_times.mjs "$node_dir/"
(cd "$node_dir" && [ -d node_modules/swf-parser ] || npm install --no-audit --no-fund --silent)
files="$out/files.txt"
cut -f2 "$out/by-size.tsv" > "$files"
if [ -n "${BENCH_FILES:-}" ]; then tail -n "$BENCH_FILES" "$files" > "$files.tmp" && mv "$files.tmp" "$files"; fi
runs="${BENCH_RUNS:-3}"
# Small files first, so the parser warms up on them.
build/bench/tarnel_catalog_times "$runs" < "$files" > "$out/ours.tsv"
node "$node_dir/parser_times.mjs" "$runs" < "$files" > "$out/theirs.tsv"
python3 - "$out/ours.tsv" "$out/theirs.tsv" <<'PY'
import math, statistics, sys
def read(p):
    t, other = {}, {}
    for line in open(p, encoding="utf-8"):
        us, path = line.rstrip("\n").split("\t", 1)
        if us.replace(".", "", 1).isdigit(): t[path] = max(float(us), 0.1)
        else: other[us] = other.get(us, 0) + 1
    return t, other
(ours, ours_other), (theirs, theirs_other) = read(sys.argv[1]), read(sys.argv[2])
print(f"not timed: ours {ours_other or 'none'}, parser {theirs_other or 'none'}")
both = [p for p in ours if p in theirs]
ratios = [theirs[p] / ours[p] for p in both]
if not ratios: sys.exit("no file parsed by both")
gm = math.exp(sum(math.log(r) for r in ratios) / len(ratios))
print(f"files parsed by both: {len(both)} (ours only: {len(ours) - len(both)}, parser only: {len(theirs) - len(both)})")
print(f"per-file ratio parser/ours: geometric mean {gm:.2f}x, median {statistics.median(ratios):.2f}x, "
      f"ours faster on {sum(r > 1 for r in ratios)} of {len(ratios)}")
print(f"total: ours {sum(ours[p] for p in both) / 1e3:.1f} ms, parser {sum(theirs[p] for p in both) / 1e3:.1f} ms")
PY
