#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds two small programs
# outside the tree against the installed cpu/6502.h and korvex_cpu library:
# one with plain g++, one with CMake's find_package(Korvex). Each runs
# LDA #$2A; STA $10 and checks $10.
# Usage: install_check.sh <build dir> <c++ compiler> [extra compile/link flags]
set -euo pipefail
build_dir=$1
cxx=$2
flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
test -f "$work/prefix/include/korvex/cpu/6502.h"
test -f "$work/prefix/lib/libkorvex_cpu.a"

mkdir "$work/outside"
cat > "$work/outside/outside.cpp" <<'CPP'
#include <cpu/6502.h>
#include <cstdio>

int main() {
    _6502_Init();
    _6502_Context *pContext = _6502_Open();
    if (!pContext) return 2;
    const uint8_t aProgram[] = {0xA9, 0x2A, 0x85, 0x10};  // LDA #$2A; STA $10
    for (unsigned i = 0; i < sizeof aProgram; i++) pContext->pMemory[0x0600 + i] = aProgram[i];
    pContext->usPC = 0x0600;
    uint64_t llCycle = _6502_Run(pContext, 5);
    int lResult = pContext->pMemory[0x10] == 0x2A && llCycle == 5 ? 0 : 1;
    printf("$10 = $%02X after %llu cycles\n", pContext->pMemory[0x10],
           (unsigned long long)llCycle);
    _6502_Close(pContext);
    return lResult;
}
CPP

# Plain compiler.
# shellcheck disable=SC2086
"$cxx" -std=c++20 $flags -I "$work/prefix/include/korvex" "$work/outside/outside.cpp" \
    -L "$work/prefix/lib" -lkorvex_cpu -o "$work/outside/outside_gxx"
"$work/outside/outside_gxx" | grep -qx '\$10 = \$2A after 5 cycles'

# CMake consumer.
cat > "$work/outside/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(Outside CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Korvex REQUIRED CONFIG)
add_executable(outside outside.cpp)
target_link_libraries(outside PRIVATE Korvex::korvex_cpu)
CMAKE
cmake -S "$work/outside" -B "$work/outside/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
    >/dev/null
cmake --build "$work/outside/build" >/dev/null
"$work/outside/build/outside" | grep -qx '\$10 = \$2A after 5 cycles'
echo "installed core used from outside the tree: ok"
