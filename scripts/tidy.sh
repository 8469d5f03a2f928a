#!/usr/bin/env bash
# Runs clang-tidy 14 with the repository's .clang-tidy over the tracked C++
# sources (or the files named), using build/tidy's compile_commands.json
# (a Clang configure, made here when missing). Ends with status 1 when
# clang-tidy reports anything. Usage: scripts/tidy.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/tidy
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
# The generated ROM sources must exist for the files that include them.
cmake --build "$build" -j "$(nproc)" --target korvex_builtin_rom korvex_exe_loader >/dev/null
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp')
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy-14 -p "$build" --quiet >"$log" 2>/dev/null || true
if grep -q -E '(warning|error):' "$log"; then
  grep -E -A3 '(warning|error):' "$log"
  echo "tidy.sh: $(grep -c -E '(warning|error):' "$log") findings" >&2
  exit 1
fi
echo "tidy.sh: ${#files[@]} files, nothing found"
