# Sourced by the real-time runs: keep_run NAME keeps a failed run's recording, traces and errors
# from $work in ${TMPDIR:-/tmp}/NAME/, says where, and fails the run.
keep_run() {
  local kept="${TMPDIR:-/tmp}/$1"
  rm -rf "$kept" && mkdir -p "$kept"
  cp "$work"/*.zrr "$work"/*.trace "$work"/*.zr "$work/game.err" "$kept/" 2>/dev/null || true
  echo "the run's recording and traces are kept in $kept" >&2
  exit 1
}
