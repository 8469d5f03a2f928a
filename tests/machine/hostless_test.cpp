// The machine as a library without a host: this program links korvex_core
// alone (no SDL, no front end; tests/CMakeLists.txt), opens the machine on
// pixels of its own, runs frames of the built-in ROM and takes what the
// core says and a halt through the hooks, with the process going on.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cpu/6502.h"
#include "machine/atari.h"

namespace {

std::vector<std::string> s_aLogged;
std::vector<_6502_LogKind> s_aKinds;
std::vector<uint16_t> s_aHalts;

void Record(_6502_LogKind eKind, const char *pText) {
    s_aLogged.push_back(pText);
    s_aKinds.push_back(eKind);
}

// PC is one past the halting opcode.
void RecordHalt(_6502_Context *pContext) { s_aHalts.push_back(uint16_t(pContext->usPC - 1)); }

class HostlessTest : public testing::Test {
protected:
    void SetUp() override {
        // No ROM files where the machine looks: the built-in ROM.
        std::string sTemplate = (std::filesystem::temp_directory_path() / "korvex-hostless-XXXXXX");
        ASSERT_NE(mkdtemp(sTemplate.data()), nullptr);
        m_sFolder = sTemplate;
        m_sOldFolder = std::filesystem::current_path();
        ASSERT_EQ(chdir(m_sFolder.c_str()), 0);
        s_aLogged.clear();
        s_aKinds.clear();
        s_aHalts.clear();
        _6502_SetLogHook(Record);
        _6502_Init();
        m_pContext = _6502_Open();
        ASSERT_NE(m_pContext, nullptr);
        AtariOpenOnFrame(m_pContext, kAtariDefaultMachine, 0, nullptr, AtariFrameBuffer{});
        AtariSetRandomSeed(m_pContext, 1);
        _6502_Reset(m_pContext);
    }
    void TearDown() override {
        if (m_pContext) {
            AtariClose(m_pContext);
            _6502_Close(m_pContext);
        }
        _6502_SetLogHook(nullptr);
        _6502_SetHaltHook(nullptr);
        if (!m_sOldFolder.empty()) {
            EXPECT_EQ(chdir(m_sOldFolder.c_str()), 0);
        }
        std::filesystem::remove_all(m_sFolder);
    }

    _6502_Context *m_pContext = nullptr;
    std::string m_sFolder;
    std::string m_sOldFolder;
};

TEST_F(HostlessTest, FramesDrawIntoTheMachinesOwnPixels) {
    const AtariFrameBuffer &frame = m_pContext->pAtari->frame;
    ASSERT_NE(frame.pPixels, nullptr);
    EXPECT_EQ(frame.lPitch, kSurfaceWidth);
    EXPECT_EQ(m_pContext->pAtari->pSurface, nullptr);
    for (int i = 0; i < 100; i++) AtariExecuteOneFrame(m_pContext);
    // The ROM's screen: a border, a playfield and text on it, in the
    // visible lines.
    std::set<uint8_t> aColours;
    for (uint32_t y = kFirstDisplayLine; y < kVerticalBlankLine; y++)
        for (uint32_t x = 0; x < kSurfaceWidth; x++)
            aColours.insert(frame.pPixels[size_t(y) * frame.lPitch + x]);
    EXPECT_GE(aColours.size(), 3u);
}

TEST_F(HostlessTest, WhatTheCoreSaysGoesToTheLogHook) {
    // The open said which ROM it took, as a message (standard output by
    // default).
    bool bSaid = false;
    for (size_t i = 0; i < s_aLogged.size(); i++)
        if (s_aLogged[i].find("using the built-in system ROM instead") != std::string::npos) {
            EXPECT_EQ(s_aKinds[i], k6502LogMessage);
            bSaid = true;
        }
    EXPECT_TRUE(bSaid);
}

TEST_F(HostlessTest, AHookTakesTheHaltAndTheProcessorStaysJammed) {
    // A halt opcode where the processor goes next; the machine's own hook
    // would end the process, this one only records.
    _6502_SetHaltHook(RecordHalt);
    constexpr uint16_t kHaltAt = 0x0600;
    m_pContext->pMemory[kHaltAt] = 0x02;
    m_pContext->usPC = kHaltAt;
    m_pContext->cI = 1;  // no IRQ takes the processor away
    AtariExecuteOneFrame(m_pContext);
    AtariExecuteOneFrame(m_pContext);
    // Halted again and again at the opcode, two cycles a step, and each
    // frame runs to its end (the vertical-blank NMI leaves and comes back).
    ASSERT_GT(s_aHalts.size(), 1000u);
    for (uint16_t usAt : s_aHalts) ASSERT_EQ(usAt, kHaltAt);
    EXPECT_EQ(m_pContext->pAtari->llClock, 8 + 2 * uint64_t(kCyclesPerFrame));
}

}  // namespace
