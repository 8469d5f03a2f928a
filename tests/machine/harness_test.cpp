// The test harness on the machine itself (built-in ROM, no ROM files): its
// wrappers change nothing of what the machine does and come off without a
// trace, and its stops hold the instruction's registers.
#include "machine/harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/atari.h"
#include "machine/atari_step.h"
#include "machine/save_state.h"
#include "media/atr_image.h"
#include "support/machine_fixture.h"
#include "support/test_programs.h"

namespace {

void Quiet(_6502_LogKind, const char *) {}

_6502_Context *Open(int lFlags, const char *pDisk) {
    _6502_Init();
    _6502_Context *pContext = _6502_Open();
    AtariOpenOnFrame(pContext, AtariDescribe(lFlags), lFlags, pDisk, AtariFrameBuffer{});
    AtariSetRandomSeed(pContext, 1);
    _6502_Reset(pContext);
    return pContext;
}

void Close(_6502_Context *pContext) {
    AtariClose(pContext);
    _6502_Close(pContext);
}

void Collect(void *pUser, const char *pText, size_t lBytes) {
    static_cast<std::string *>(pUser)->append(pText, lBytes);
}

class HarnessTest : public testing::Test {
protected:
    void SetUp() override { _6502_SetLogHook(Quiet); }
    void TearDown() override { _6502_SetLogHook(nullptr); }
    korvex_test::TempWorkDir m_dir;
};

// The state of two machines, the effective address of the last
// instruction left out: the fast frame's blocks leave it as their last
// single step set it, so it differs between frames of the same machine
// run differently, and every instruction sets it before it is used.
std::vector<uint8_t> StateOf(_6502_Context *pContext) {
    pContext->usAddress = 0;
    pContext->pAccess = nullptr;
    return AtariSaveState(pContext);
}

// BASIC with every watch on and without a harness: the same state, access
// table and page flags. Stepped frames (E:'s text watched) are compared with
// the cycle-by-cycle reference, fast frames (only the wrappers) with the
// fast frame.
TEST_F(HarnessTest, WatchedMachineRunsAsTheOtherAndIsLeftAsItWas) {
    for (const bool bStepped : {true, false}) {
        _6502_Context *pWatched = Open(kAtariFlagBasic, nullptr);
        _6502_Context *pPlain = Open(kAtariFlagBasic, nullptr);
        std::string sPrinted;
        AtariHarnessSettings settings;
        settings.bWatchWrite = true;
        settings.usWriteAddress = 0x02FC;  // CH itself: two wrappers on one address
        settings.bStarted = !bStepped;     // armed: no address check wanted
        settings.bWatchKeyWait = true;
        if (bStepped) {
            settings.pfnPrint = Collect;
            settings.pPrintUser = &sPrinted;
        }
        AtariHarness harness;
        AtariHarness_Attach(pWatched, &harness, settings);
        EXPECT_NE(pWatched->pAccessTable[0x02FC], pPlain->pAccessTable[0x02FC]);
        // A stop ends no frame here: the wrappers stay on to the end.
        for (int i = 0; i < 150; i++) {
            AtariHarness_RunFrame(&harness);
            if (bStepped) {
                Atari_ExecuteOneFrameCycleByCycle(pPlain);
            } else {
                AtariExecuteOneFrame(pPlain);
            }
        }
        AtariHarness_Detach(&harness);
        EXPECT_TRUE(harness.bKeyWaited) << "BASIC waits at its prompt";
        if (bStepped) {
            EXPECT_NE(sPrinted.find("READY\n"), std::string::npos) << sPrinted;
            EXPECT_EQ(harness.eStop, kAtariHarnessRunning) << "no program: no write counted";
        } else {
            // Armed from the start: the OS's first write of CH is taken.
            EXPECT_EQ(harness.eStop, kAtariHarnessWrite);
        }
        EXPECT_EQ(pWatched->pAtari->pHarness, nullptr);
        EXPECT_EQ(memcmp(pWatched->pAccessTable, pPlain->pAccessTable,
                         65536 * sizeof(_6502_AccessFunction)),
                  0);
        EXPECT_EQ(memcmp(pWatched->aPageFlags, pPlain->aPageFlags, sizeof pPlain->aPageFlags), 0);
        EXPECT_TRUE(StateOf(pWatched) == StateOf(pPlain)) << (bStepped ? "stepped" : "fast");
        Close(pWatched);
        Close(pPlain);
    }
}

// A boot sector (at $3000, its code from $3006) storing X into $0600 in a
// loop: the first counted write is its first store, with the registers
// after it; --until-pc's stop holds the registers at the address.
TEST_F(HarnessTest, StopsHoldTheRegistersOfTheirInstruction) {
    // LDX #5; loop: STX $0600; DEX; BNE loop; CLC; RTS
    korvex_test::WriteFile(
        "loop.atr", korvex_atr::Image(korvex_test::BootSector({0xA2, 0x05, 0x8E, 0x00, 0x06, 0xCA,
                                                               0xD0, 0xFA, 0x18, 0x60}),
                                      korvex_atr::kSingleDensitySectors));
    const struct {
        bool bUntilPc;
        uint16_t usPc;  // the registers' PC at the stop
        uint8_t cX;
    } aCases[] = {{false, 0x300B, 5}, {true, 0x300C, 4}};
    for (const auto &c : aCases) {
        _6502_Context *pContext = Open(0, "loop.atr");
        AtariHarnessSettings settings;
        settings.bWatchWrite = !c.bUntilPc;
        settings.usWriteAddress = 0x0600;
        settings.bUntilPc = c.bUntilPc;
        settings.usUntilPc = 0x300C;  // the BNE, after the first DEX
        AtariHarness harness;
        AtariHarness_Attach(pContext, &harness, settings);
        for (int i = 0; i < 300 && harness.eStop == kAtariHarnessRunning; i++)
            AtariHarness_RunFrame(&harness);
        EXPECT_EQ(harness.eStop, c.bUntilPc ? kAtariHarnessPc : kAtariHarnessWrite);
        if (!c.bUntilPc) {
            EXPECT_EQ(harness.cWritten, 5);
        }
        EXPECT_EQ(harness.stopRegisters.usPC, c.usPc);
        EXPECT_EQ(harness.stopRegisters.cX, c.cX);
        EXPECT_GT(harness.llStopCycle, 0u);
        AtariHarness_Detach(&harness);
        Close(pContext);
    }
}

}  // namespace
