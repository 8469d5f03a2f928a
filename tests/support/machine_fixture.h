// Whole-machine test fixture: builds a tiny operating-system ROM around a few
// bytes of test code, writes it (and a BASIC image, optionally a disk image)
// into a fresh temporary working directory, and starts the machine exactly as
// the front end does: _6502_Init, _6502_Open, AtariOpen, _6502_Reset.
//
// Typical use:
//
//   class MyTest : public korvex_test::MachineTest {};
//   TEST_F(MyTest, Something) {
//       SetCode(0xC000, {0xA9, 0x42, 0x8D, 0x00, 0x06, 0x4C, 0x05, 0xC0});
//       Boot();                      // flags 0, no disk
//       RunFrames(1);
//       EXPECT_EQ(Memory()[0x0600], 0x42);
//   }
//
// Default ROM contents (before any SetCode): every byte $EA (NOP); a JMP $C000
// loop at $C000; RTI at kDefaultNmiHandler and kDefaultIrqHandler; vectors
// NMI -> kDefaultNmiHandler, RESET -> $C000, IRQ -> kDefaultIrqHandler.
// The BASIC image is all $EA apart from what the test puts there.
//
// TearDown (and a second Boot) runs AtariClose and _6502_Close and also frees
// the frame surface, which the program itself keeps to the end of the
// process. AtariOpen sets m_cConsolHack from the flags on every Boot.
//
// The OS image is indexed by address: byte (address - $C000) of ATARIXL.ROM
// belongs at address, for $C000-$CFFF and $D800-$FFFF; offsets for
// $D000-$D7FF are the self-test part, which is not mapped at start-up.
#ifndef KORVEX_TESTS_SUPPORT_MACHINE_FIXTURE_H
#define KORVEX_TESTS_SUPPORT_MACHINE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "cpu/6502.h"
#include "machine/atari.h"

namespace korvex_test {

constexpr uint16_t kDefaultNmiHandler = 0xFF00;  // RTI
constexpr uint16_t kDefaultIrqHandler = 0xFF01;  // RTI
constexpr uint16_t kDefaultResetEntry = 0xC000;  // JMP $C000

// Creates a temporary directory and makes it the working directory until
// destroyed, when the old working directory is restored and the temporary
// one removed with everything in it. Usable on its own.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir &) = delete;
    TempWorkDir &operator=(const TempWorkDir &) = delete;
    const std::string &Path() const { return m_sPath; }

private:
    std::string m_sPath;
    std::string m_sOldPath;
};

// Writes bytes to a file in the working directory (replacing it).
void WriteFile(const std::string &sName, const std::vector<uint8_t> &aBytes);

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // --- before Boot --------------------------------------------------------
    // Place bytes in the OS image at a ROM address ($C000-$CFFF, $D800-$FFFF)
    // or in the BASIC image ($A000-$BFFF). Other addresses fail the test.
    void SetCode(uint16_t usAddress, std::initializer_list<uint8_t> aBytes);
    void SetCode(uint16_t usAddress, const std::vector<uint8_t> &aBytes);
    // Set the NMI, RESET and IRQ vectors at $FFFA-$FFFF.
    void SetVectors(uint16_t usNmi, uint16_t usReset, uint16_t usIrq);
    // Whole images, for tests that need byte-level control (16 384 / 8 192).
    std::vector<uint8_t> &OsImage() { return m_aOsImage; }
    std::vector<uint8_t> &BasicImage() { return m_aBasicImage; }

    // Writes ATARIXL.ROM and ATARIBAS.ROM from the two images.
    void WriteRomFiles();
    // WriteRomFiles, then OpenMachine.
    void Boot(int lFlags = 0, const char *pDiskPath = nullptr);
    // Start-up as the front end does it, with whatever files are present:
    // _6502_Init, _6502_Open, AtariOpen(ctx, lFlags, pDiskPath), _6502_Reset.
    void OpenMachine(int lFlags = 0, const char *pDiskPath = nullptr);

    // --- after Boot ---------------------------------------------------------
    _6502_Context *Context() const { return m_pContext; }
    AtariState *Atari() const { return m_pContext->pAtari; }
    uint8_t *Memory() const { return m_pContext->pMemory; }  // read side
    uint8_t *WriteShadow() const { return m_pContext->pWriteShadow; }
    // Frame surface bytes, row-major, kSurfaceWidth (456) bytes per row.
    uint8_t *Surface() const;
    uint8_t Pixel(uint32_t x, uint32_t y) const { return Surface()[y * kSurfaceWidth + x]; }

    // Copy bytes into RAM (pMemory) directly, e.g. code to run from RAM.
    void Poke(uint16_t usAddress, std::initializer_list<uint8_t> aBytes);

    // Whole frames through the frame driver, exactly as the front end runs them.
    void RunFrames(int lFrames);
    // lCycles bare Atari_StepCycle steps, no end-of-line step and no display:
    // for cycle-level tests of the processor, events and registers.
    void RunCycles(uint64_t lCycles);

    // The temporary working directory (exists from SetUp to TearDown).
    const std::string &WorkDir() const { return m_pWorkDir->Path(); }

private:
    void CloseMachine();

    TempWorkDir *m_pWorkDir = nullptr;
    _6502_Context *m_pContext = nullptr;
    std::vector<uint8_t> m_aOsImage;
    std::vector<uint8_t> m_aBasicImage;
};

}  // namespace korvex_test

#endif
