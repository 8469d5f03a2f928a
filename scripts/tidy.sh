#!/usr/bin/env bash
# Runs clang-tidy 14 with the repository's .clang-tidy over the tracked C++
# sources, the files named, or (--changed) the C++ files this checkout
# changes against HEAD: staged, unstaged and untracked-but-not-ignored .cpp
# and .h files; none (a clean clone) is said and is success. Flags come from
# a build's compile_commands.json: --build DIR names a configured build (the
# release build, as test.sh does; CMakeLists.txt always exports the
# database), else build/tidy, a Clang configure made here when missing. Ends
# with status 1 when clang-tidy reports anything or does not run.
# Usage: scripts/tidy.sh [--build DIR] [--changed | FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/tidy
changed=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build)
      [ $# -ge 2 ] || { echo "tidy.sh: --build needs a folder" >&2; exit 2; }
      build=$2
      shift 2
      ;;
    --changed)
      changed=1
      shift
      ;;
    --)
      shift
      break
      ;;
    -*)
      echo "usage: scripts/tidy.sh [--build DIR] [--changed | FILE...]" >&2
      exit 2
      ;;
    *) break ;;
  esac
done
if [ "$changed" = 1 ] && [ $# -gt 0 ]; then
  echo "tidy.sh: --changed takes no file names" >&2
  exit 2
fi

if [ "$changed" = 1 ]; then
  # Deleted files are left out (nothing to check); a renamed one counts by
  # its new name.
  mapfile -t files < <({
    git diff --name-only --diff-filter=d HEAD -- '*.cpp' '*.h'
    git ls-files --others --exclude-standard -- '*.cpp' '*.h'
  } | sort -u)
  if [ ${#files[@]} -eq 0 ]; then
    echo "tidy.sh: no C++ file changed against HEAD, nothing to check"
    exit 0
  fi
elif [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp')
fi

if ! command -v clang-tidy-14 >/dev/null; then
  echo "tidy.sh: clang-tidy-14 is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  if [ "$build" != build/tidy ]; then
    echo "tidy.sh: $build has no compile_commands.json: configure it first" >&2
    exit 1
  fi
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
# The generated ROM sources must exist for the files that include them.
cmake --build "$build" -j "$(nproc)" --target korvex_builtin_rom korvex_exe_loader >/dev/null

log=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$log" "$errors"' EXIT
# A GCC build's flags include warning options Clang does not know: those are
# no finding. clang-tidy's own status is non-zero for an error in a file
# (also reported in the log) and 124-127 from xargs when it could not run.
status=0
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy-14 -p "$build" --quiet \
    --extra-arg=-Wno-unknown-warning-option >"$log" 2>"$errors" || status=$?
if grep -q -E '(warning|error):' "$log"; then
  grep -E -A3 '(warning|error):' "$log"
  echo "tidy.sh: $(grep -c -E '(warning|error):' "$log") findings" >&2
  exit 1
fi
if [ "$status" != 0 ]; then
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$errors" >&2 || true
  echo "tidy.sh: clang-tidy failed (status $status) with no finding in its output" >&2
  exit 1
fi
echo "tidy.sh: ${#files[@]} files, nothing found"
