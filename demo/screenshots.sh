#!/usr/bin/env bash
# Writes the README's screenshots of the demo pages, docs/demo-<n>-<name>.png,
# with the headless runner: korvex-run boots the demo disk with the built-in
# system ROM (run in an empty working directory), turns the pages with SELECT
# (host F3) once the second stage has loaded, and writes the visible picture.
# Usage: bash demo/screenshots.sh [build directory, default build/release]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build/release}" && pwd)"
run="$build/frontend/korvex-run"
disk="$build/demo/demo.atr"
[ -x "$run" ] && [ -f "$disk" ] || { echo "build korvex-run and the demo disk first ($build)"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

loaded=300   # frames: boot and second stage, with room to spare
shot() {     # shot <page 1-8> <name> [extra korvex-run options]
    local page=$1 name=$2 keys=() frame=$loaded
    shift 2
    for ((i = 1; i < page; i++)); do
        keys+=(--key "$frame:f3")
        frame=$((frame + 10))
    done
    "$run" "${keys[@]}" "$@" --frames $((frame + 40)) --screenshot "$here/docs/demo-$page-$name.png" "$disk" >/dev/null
}
mkdir -p "$here/docs"
shot 1 text
shot 2 bitmaps
shot 3 raster
shot 4 scrolling
shot 5 input --type "$((loaded + 50)):A" --key "$((loaded + 60)):up:40" --key "$((loaded + 60)):left alt:40"
shot 6 sound --type "$((loaded + 80)):5"
shot 7 players -x
shot 8 machine -x
ls -l "$here"/docs/demo-*.png
