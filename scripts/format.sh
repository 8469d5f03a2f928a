#!/usr/bin/env bash
# Checks that every tracked C++ file is laid out as .clang-format says, and
# fails naming the files that are not. With --fix, rewrites them in place.
# Version 14 is pinned: other versions lay out some constructs differently.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=""
for t in clang-format-14 clang-format; do
  if command -v "$t" >/dev/null && "$t" --version | grep -q 'version 14\.'; then
    tool="$t"
    break
  fi
done
if [ -z "$tool" ]; then
  echo "format.sh: clang-format 14 is needed (scripts/setup.sh installs it)" >&2
  exit 2
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$tool" -i "${files[@]}"
  exit 0
fi
if ! "$tool" --dry-run -Werror "${files[@]}" 2>/tmp/korvex-format.$$; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' /tmp/korvex-format.$$ | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' >&2
  rm -f /tmp/korvex-format.$$
  echo "format.sh: run 'bash scripts/format.sh --fix' (or clang-format -i on the files above)" >&2
  exit 1
fi
rm -f /tmp/korvex-format.$$
echo "format.sh: ${#files[@]} files formatted"
