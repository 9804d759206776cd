#!/usr/bin/env bash
# The WebAssembly build of the headless mode, run under node, gives byte for byte the output and
# the exit status of the native program for every example script.
# Usage: node_examples.sh NATIVE_BINARY ZELTO_RACE_NODE_JS SOURCE_DIR
set -euo pipefail
native=$1 wasm=$2 source=$3
[[ -x $native ]] || { echo "node_examples: no native program at $native" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 count=0
for script in "$source"/examples/*.zr; do
  name=$(basename "$script" .zr)
  set +e
  "$native" --headless --script "$script" >"$work/$name.native" 2>"$work/$name.native.err"
  native_status=$?
  node "$wasm" --headless --script "$script" >"$work/$name.wasm" 2>"$work/$name.wasm.err"
  wasm_status=$?
  set -e
  count=$((count + 1))
  if [[ $native_status != "$wasm_status" ]]; then
    echo "$name: exit status $wasm_status under node, $native_status natively" >&2
    failed=1
  fi
  if ! cmp -s "$work/$name.native" "$work/$name.wasm"; then
    echo "$name: standard output differs:" >&2
    diff "$work/$name.native" "$work/$name.wasm" | head -20 >&2
    failed=1
  fi
  if ! cmp -s "$work/$name.native.err" "$work/$name.wasm.err"; then
    echo "$name: standard error differs:" >&2
    diff "$work/$name.native.err" "$work/$name.wasm.err" | head -20 >&2
    failed=1
  fi
done
((count > 0)) || { echo "node_examples: no example scripts in $source/examples" >&2; exit 1; }
((failed == 0)) && echo "node_examples: $count example scripts byte-identical under node"
exit "$failed"
