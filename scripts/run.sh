#!/usr/bin/env bash
# Installs what is missing, builds the optimised emulator and starts it in a
# window on the demo disk with the full machine (-x: players and missiles,
# sound), with the built-in system ROM unless ATARIXL.ROM and ATARIBAS.ROM are
# in the working directory. Extra arguments go to korvex instead (for example
# -o for OpenGL, -b for BASIC, or another disk image).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build/release" -j "$(nproc)"

korvex="$here/build/release/frontend/korvex"
demo="$here/build/release/demo/demo.atr"
if [ $# -eq 0 ] && [ -f "$demo" ]; then
  exec "$korvex" -x "$demo"
fi
exec "$korvex" "$@"
