// Shared fixture of the 6502 core tests: a fresh context with the opcode table
// built, code loaded at kCodeStart, and helpers that run it, show the flags
// as letters and capture what the core prints on standard output.
#ifndef KORVEX_TESTS_CPU_FIXTURE_H
#define KORVEX_TESTS_CPU_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "cpu/6502.h"
#include "cpu/6502_internal.h"

constexpr uint16_t kCodeStart = 0x0600;

class CpuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _6502_Init(); }

    void SetUp() override {
        p = _6502_Open();
        ASSERT_NE(p, nullptr);
        p->cS = 0xFF;
        p->usPC = kCodeStart;
    }

    void TearDown() override { _6502_Close(p); }

    // Places bytes at usAddress (wrapping at 64 KiB); returns the address after them.
    uint16_t Load(uint16_t usAddress, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) p->pMemory[usAddress++] = b;
        return usAddress;
    }

    void SetVector(uint16_t usVector, uint16_t usTarget) {
        p->pMemory[usVector] = uint8_t(usTarget);
        p->pMemory[usVector + 1] = uint8_t(usTarget >> 8);
    }

    // Executes steps until usPC reaches usEnd (at most lMaxSteps steps).
    void RunTo(uint16_t usEnd, int lMaxSteps = 100000) {
        for (int i = 0; i < lMaxSteps && p->usPC != usEnd; i++) _6502_Execute(p);
        ASSERT_EQ(p->usPC, usEnd) << "program did not reach its end";
    }

    // The flags as letters, capital when set, in status-byte order: "NV-BDIZC".
    static std::string Flags(const _6502_Context *pContext) {
        std::string s = "nv-bdizc";
        const uint8_t a[8] = {pContext->cN, pContext->cV, 0,           pContext->cB,
                              pContext->cD, pContext->cI, pContext->cZ, pContext->cC};
        for (int i = 0; i < 8; i++)
            if (a[i]) s[i] = char(s[i] - 'a' + 'A');
        return s;
    }
    std::string Flags() const { return Flags(p); }

    // Everything the callable prints on standard output.
    template <class F>
    static std::string Capture(F f) {
        fflush(stdout);
        testing::internal::CaptureStdout();
        f();
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    _6502_Context *p = nullptr;
};

#endif
