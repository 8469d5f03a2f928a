#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with Clang in build/fuzz and runs each
# for a bounded time:
#
#   bash scripts/fuzz.sh [SECONDS [TARGET...]]     (default: 60 s, every target)
#
# Each target's corpus grows in build/fuzz/corpus/<target>, starting from the
# seeds the build makes (the DOS 2 images of fuzz/CMakeLists.txt) where the
# target reads disk images; the seeds themselves are never written. An input
# that breaks a target is left in build/fuzz/crashes/<target>/ and the script
# ends with status 1 after running the others: a fault to mend, with the
# input committed and added to the target's replay in tests/fuzz/CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/fuzz.sh [SECONDS [TARGET...]]" >&2
  exit 2
fi
shift || true
all=(dos2_image_fuzz host_name_fuzz executable_fuzz cartridge_fuzz disk_image_fuzz)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for target in "${targets[@]}"; do
  if ! printf '%s\n' "${all[@]}" | grep -qx "$target"; then
    echo "fuzz.sh: no target '$target' (targets: ${all[*]})" >&2
    exit 2
  fi
done

bash scripts/setup.sh
build=build/fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF -DKORVEX_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" fuzz_seeds

failed=()
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  crashes=$build/crashes/$target
  mkdir -p "$corpus" "$crashes"
  seeds=()
  case "$target" in
  dos2_image_fuzz | disk_image_fuzz) seeds=("$build/fuzz/seeds") ;;
  esac
  echo "fuzz.sh: $target for $seconds s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$crashes/" "$corpus" "${seeds[@]}"; then
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: inputs that break ${failed[*]} are in $build/crashes/" >&2
  exit 1
fi
echo "fuzz.sh: ${#targets[@]} targets ran $seconds s each, nothing found"
