# shellcheck shell=bash
# Sourced by the figure scripts: builds another commit of this repository beside the tree.
#
#   build_commit COMMIT PRESET TARGET...
#
# checks COMMIT out once into build/commits/<hash> (a detached worktree, kept for the next run),
# configures it with its own PRESET and builds TARGETs there (the build's last line on standard
# error); prints the build folder. Older
# commits without the preset are configured as that preset would be: Release, Ninja, in
# build/<preset> of the worktree.
build_commit() {
  local commit preset root tree dir
  commit=$(git rev-parse --short --verify "${1:-}^{commit}") || return 64
  preset=$2
  shift 2
  root=$(git rev-parse --show-toplevel)
  tree=$root/build/commits/$commit
  if [[ ! -d "$tree" ]]; then
    git -C "$root" worktree prune
    git -C "$root" worktree add --detach "$tree" "$commit" >/dev/null 2>&1
  fi
  dir=$tree/build/$preset
  if grep -q "\"name\": \"$preset\"" "$tree/CMakePresets.json" 2>/dev/null; then
    (cd "$tree" && cmake --preset "$preset" >/dev/null)
  else
    cmake -S "$tree" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZR_BENCH=ON >/dev/null
  fi
  cmake --build "$dir" -j "${ZR_BUILD_JOBS:-6}" --target "$@" | tail -1 >&2
  echo "$dir"
}
