#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for SECONDS (default 30)
# from its seed corpus in fuzz/corpus/<target>/. New inputs found go to build/fuzz/corpus/<target>/,
# crashes to build/fuzz/findings/. Exit status non-zero when a target finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
[[ "$seconds" =~ ^[1-9][0-9]*$ && $# -le 1 ]] || { echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 64; }
cmake --preset fuzz >/dev/null
targets=$(for f in fuzz/*_fuzz.cpp; do basename "$f" .cpp; done)
cmake --build --preset fuzz --target $targets
status=0
mkdir -p build/fuzz/findings
for fuzzer in build/fuzz/*_fuzz; do
  [[ -x "$fuzzer" ]] || continue
  name=$(basename "$fuzzer")
  work="build/fuzz/corpus/$name"
  mkdir -p "$work"
  seeds="fuzz/corpus/$name"
  [[ -d "$seeds" ]] || seeds=""
  echo "== $name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="build/fuzz/findings/$name-" "$work" $seeds 2>"build/fuzz/$name.log"; then
    echo "$name found a fault; see build/fuzz/$name.log and build/fuzz/findings/"
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "build/fuzz/$name.log" || true
done
exit $status
