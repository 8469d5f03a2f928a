#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with Clang in build/fuzz and runs
# them all at the same time, each for a bounded time:
#
#   bash scripts/fuzz.sh [SECONDS [TARGET...]]     (default: 60 s, every target)
#
# Each target starts from its committed seeds (fuzz/corpus/<target>/), the
# crash inputs kept as regression cases (tests/fuzz/regressions/<target>/)
# and, where the target reads disk images, the DOS 2 images the build makes;
# its corpus grows in build/fuzz/corpus/<target>, and the seeds themselves
# are never written. An input that breaks a target is left in
# build/fuzz/crashes/<target>/ and the script ends with status 1 after the
# others have run: a fault to mend, with the input kept (fuzz/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/fuzz.sh [SECONDS [TARGET...]]" >&2
  exit 2
fi
shift || true

bash scripts/setup.sh
build="$root/build/fuzz"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_TESTS=OFF -DKORVEX_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
mapfile -t all < "$build/fuzz/targets.txt"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for target in "${targets[@]}"; do
  if ! printf '%s\n' "${all[@]}" | grep -qx "$target"; then
    echo "fuzz.sh: no target '$target' (targets: ${all[*]})" >&2
    exit 2
  fi
done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" fuzz_seeds

declare -A pids
mkdir -p "$build/logs"
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  crashes=$build/crashes/$target
  mkdir -p "$corpus" "$crashes" "$build/work/$target"
  seeds=()
  for d in "$root/fuzz/corpus/$target" "$root/tests/fuzz/regressions/$target"; do
    if [ -d "$d" ]; then seeds+=("$d"); fi
  done
  case "$target" in
  dos2_image_fuzz | disk_image_fuzz) seeds+=("$build/fuzz/seeds") ;;
  esac
  # Each in a folder of its own (a target may write files beside it), its
  # standard output closed (a machine's start-up lines).
  (cd "$build/work/$target" && exec "$build/fuzz/$target" -max_total_time="$seconds" \
    -timeout=10 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$crashes/" \
    "$corpus" "${seeds[@]}") >"$build/logs/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=()
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    runs=$(grep -o 'number_of_executed_units: *[0-9]*' "$build/logs/$target.log" |
      grep -o '[0-9]*$' || true)
    echo "fuzz.sh: $target: ${runs:-?} inputs in $seconds s, nothing found"
  else
    failed+=("$target")
    echo "fuzz.sh: $target broke (log: $build/logs/$target.log):" >&2
    grep -E 'ERROR|SUMMARY|Test unit written|^ *#[0-9]+ ' "$build/logs/$target.log" | head -30 >&2
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: inputs that break ${failed[*]} are in $build/crashes/" >&2
  exit 1
fi
echo "fuzz.sh: ${#targets[@]} targets ran $seconds s each, nothing found"
