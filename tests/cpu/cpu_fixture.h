// Shared fixture of the 6502 core tests: a fresh context with the opcode table
// built, code loaded at kCodeStart, and helpers that run it, show the flags
// as letters and capture what the core prints on standard output.
#ifndef KORVEX_TESTS_CPU_FIXTURE_H
#define KORVEX_TESTS_CPU_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "cpu/6502.h"
#include "cpu/6502_internal.h"

constexpr uint16_t kCodeStart = 0x0600;

// One memory byte of a table case: where, and what it holds.
struct Mem {
    uint16_t usAddress;
    uint8_t cValue;
};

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
        const uint8_t a[8] = {pContext->cN, pContext->cV, 0,           pContext->cB, pContext->cD,
                              pContext->cI, pContext->cZ, pContext->cC};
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

    // A table case (code, registers, status byte and memory before; A, X,
    // flags, cycles and memory after) put in place: returns the address after
    // its code, where the run ends.
    template <class Case>
    uint16_t Arrange(const Case &c) {
        uint16_t usEnd = kCodeStart;
        for (uint8_t b : c.code) p->pMemory[usEnd++] = b;
        for (const Mem &m : c.memoryIn) p->pMemory[m.usAddress] = m.cValue;
        p->cA = c.cA;
        p->cX = c.cX;
        p->cY = c.cY;
        _6502_SetStatusByte(p, c.cStatus);
        return usEnd;
    }

    template <class Case>
    void ExpectOutcome(const Case &c) {
        EXPECT_EQ(p->cA, c.cAOut);
        EXPECT_EQ(p->cX, c.cXOut);
        EXPECT_EQ(Flags(), c.pFlags);
        EXPECT_EQ(p->llCycle, c.llCycles);
        for (const Mem &m : c.memoryOut)
            EXPECT_EQ(p->pMemory[m.usAddress], m.cValue) << "at $" << std::hex << m.usAddress;
    }

    _6502_Context *p = nullptr;
};

#endif
