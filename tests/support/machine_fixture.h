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
// TearDown (and a second Boot) runs AtariClose and _6502_Close.
// AtariOpen sets gtia.cConsolHack from the flags on every Boot.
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
#include "frontend/common/host_keys.h"
#include "frontend/common/sdl_machine.h"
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

// lCount bytes, byte i = i * cMul + cAdd (mod 256): file or sector data in
// which a byte read from the wrong offset shows.
std::vector<uint8_t> Series(size_t lCount, uint8_t cMul, uint8_t cAdd);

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
    // Boot with the machine given as a record: AtariOpenMachine in place of
    // AtariOpen (of lFlags only kAtariFlagBasic counts).
    void Boot(const AtariDescription &description, int lFlags = 0, const char *pDiskPath = nullptr);
    // Start-up as the front end does it, with whatever files are present:
    // _6502_Init, _6502_Open, AtariOpen(ctx, lFlags, pDiskPath), _6502_Reset.
    void OpenMachine(int lFlags = 0, const char *pDiskPath = nullptr);
    // OpenMachine with the machine given as a record (AtariOpenMachine), with
    // whatever ROM files are present.
    void OpenMachine(const AtariDescription &description, int lFlags = 0,
                     const char *pDiskPath = nullptr);
    // OpenMachine with what the machine prints while it starts (the ROM
    // images it found or not) kept off the test's output.
    void OpenMachineQuietly(int lFlags = 0, const char *pDiskPath = nullptr);
    // The same with the machine given as a record (AtariOpenMachine).
    void OpenMachineQuietly(const AtariDescription &description, int lFlags = 0,
                            const char *pDiskPath = nullptr);

    // Set before Boot: every machine booted hands its drive's caption to this
    // function in place of the window's (AtariState.drive.pSetCaption).
    SioCaptionFunction m_pCaption = nullptr;

    // --- after Boot ---------------------------------------------------------
    _6502_Context *Context() const { return m_pContext; }
    AtariState *Atari() const { return m_pContext->pAtari; }
    uint8_t *Memory() const { return m_pContext->pMemory; }  // read side
    uint8_t *WriteShadow() const { return m_pContext->pWriteShadow; }
    // Frame surface bytes, row-major, kSurfaceWidth (456) bytes per row.
    uint8_t *Surface() const;
    uint8_t Pixel(uint32_t x, uint32_t y) const { return Surface()[y * kSurfaceWidth + x]; }

    // --- registers ---------------------------------------------------------------
    // One data access as an instruction makes it: the effective address set
    // (the chips' handlers take it from the context), then the address's
    // access function called with pValue, the byte written, or null for a
    // read. Returns what the function returns: where the byte read is.
    uint8_t *Access(uint16_t usAddress, uint8_t *pValue) {
        m_pContext->usAddress = usAddress;
        return m_pContext->pAccessTable[usAddress](m_pContext, pValue);
    }
    uint8_t Read(uint16_t usAddress) { return *Access(usAddress, nullptr); }
    // Returns the function's pointer to compare (it may point at cValue,
    // gone by then: never read through it).
    uint8_t *Write(uint16_t usAddress, uint8_t cValue) { return Access(usAddress, &cValue); }

    // Copy bytes into RAM (pMemory) directly, e.g. code to run from RAM.
    void Poke(uint16_t usAddress, std::initializer_list<uint8_t> aBytes);

    uint8_t Peek(uint16_t usAddress) const { return m_pContext->pMemory[usAddress]; }
    uint16_t PeekWord(uint16_t usAddress) const {
        return uint16_t(Peek(usAddress) | Peek(uint16_t(usAddress + 1)) << 8);
    }

    // Whole frames through the frame driver, exactly as the front end runs them.
    void RunFrames(int lFrames);
    // Runs frames until bDone() holds; returns the frames run (lMax + 1 if
    // it never did).
    template <typename F>
    int RunUntil(F bDone, int lMax) {
        for (int i = 1; i <= lMax; i++) {
            RunFrames(1);
            if (bDone()) return i;
        }
        return lMax + 1;
    }
    int RunUntilScreenHas(const std::string &sText, int lMax) {
        return RunUntil([&] { return ScreenHas(sText); }, lMax);
    }

    // --- the screen's text ------------------------------------------------------
    // Read as korvex-run reads it for --until-text and --screen-text
    // (frontend/run/screen_text.h): the display list the last frame started
    // from, one line a character mode line, trailing blanks dropped, inverse
    // shown as normal, graphics characters as '.'.
    std::vector<std::string> ScreenLines() const;
    // The lines, each ending in '\n'.
    std::string ScreenText() const;
    bool ScreenHas(const std::string &sText) const {
        return ScreenText().find(sText) != std::string::npos;
    }
    // Some line is exactly sLine.
    bool ScreenHasLine(const std::string &sLine) const;

    // --- typing -------------------------------------------------------------------
    // One host key event, delivered to the machine's keyboard handler as the
    // front ends deliver it.
    void Key(SDLKey eSym, bool bDown, int lMod = 0);
    // Press, hold, release, pause, as korvex-run's --type does it: held
    // kTypeHoldFrames frames, then kTypeGapFrames frames before the next key.
    // With KMOD_LSHIFT in lMod the left SHIFT key goes down first and up last.
    void Press(SDLKey eSym, int lMod = 0);
    // Each character on the key (and SHIFT) that types it on the machine's
    // keyboard, korvex-run's typing map; '\n' is RETURN.
    void Type(const std::string &sText);
    // lCycles bare Atari_StepCycle steps, no end-of-line step and no display:
    // for cycle-level tests of the processor, events and registers.
    void RunCycles(uint64_t lCycles);

    // The temporary working directory (exists from SetUp to TearDown).
    const std::string &WorkDir() const { return m_pWorkDir->Path(); }

private:
    void CloseMachine();
    void OpenMachineAs(const AtariDescription *pDescription, int lFlags, const char *pDiskPath);

    TempWorkDir *m_pWorkDir = nullptr;
    _6502_Context *m_pContext = nullptr;
    std::vector<uint8_t> m_aOsImage;
    std::vector<uint8_t> m_aBasicImage;
    uint16_t m_usFrameDisplayList = 0;  // where the last frame started reading
    uint16_t m_usFrameScan = 0;
};

}  // namespace korvex_test

#endif
