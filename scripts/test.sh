#!/usr/bin/env bash
# Installs what is missing, checks the layout of the C++ sources, then builds
# with warnings as errors, runs clang-tidy over the C++ files changed against
# HEAD (none on a clean clone; the whole tree is `bash scripts/tidy.sh`) and
# runs every test three times: in the optimised GCC build, in a Debug GCC
# build under AddressSanitizer and UndefinedBehaviorSanitizer, and in the
# optimised Clang build, with the Python module's example suite after the
# first; then runs every fuzz target for a minute
# (KORVEX_FUZZ_SECONDS, 0 to skip).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

bash scripts/format.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKORVEX_WERROR=ON
cmake --build build/release -j "$jobs"
# Only what this checkout changes, with the release build's compile database:
# seconds, where the whole tree takes processor-minutes.
bash scripts/tidy.sh --build build/release --changed
ctest --test-dir build/release --output-on-failure -j "$jobs"
# The Python module installed as a user installs it (offline: the system's
# setuptools, no build isolation) into a fresh environment, and its example
# suite (a cc65 program tested through libkorvex) over the release build.
rm -rf build/python-venv
/usr/bin/python3 -m venv --system-site-packages build/python-venv
build/python-venv/bin/pip install --quiet --no-index --no-build-isolation ./python
(cd build && KORVEX_LIBRARY="$PWD/release/libkorvex.so" \
  python-venv/bin/python -m pytest -q -p no:cacheprovider ../python/tests)

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKORVEX_SANITIZE=ON -DKORVEX_WERROR=ON
cmake --build build/sanitize -j "$jobs"
# Leak checking on: every program frees what it made on an orderly exit.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

cmake -S . -B build/clang -DCMAKE_BUILD_TYPE=Release -DKORVEX_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build/clang -j "$jobs"
ctest --test-dir build/clang --output-on-failure -j "$jobs"

fuzz_seconds="${KORVEX_FUZZ_SECONDS:-60}"
if [ "$fuzz_seconds" != 0 ]; then
  bash scripts/fuzz.sh "$fuzz_seconds"
fi
