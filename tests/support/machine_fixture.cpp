// Whole-machine test fixture: tiny ROM images in a temporary working
// directory and the front end's start-up sequence (see machine_fixture.h).
#include "support/machine_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "frontend/run/key_names.h"
#include "frontend/run/run_options.h"
#include "frontend/run/screen_text.h"
#include "machine/atari_step.h"

namespace korvex_test {

namespace {

// Runs a whole machine on ROM images made in memory. SetUp creates the working directory and fills
// the images with NOPs and minimal handlers; a test changes them with SetCode and SetVectors, and
// Boot writes them to files and opens the machine. Changes to the images therefore have to come
// before Boot. After that RunFrames, Type and RunCycles move the machine on, and the screen
// functions read its text from the addresses saved at the start of the latest frame.
constexpr uint16_t kOsFirst = 0xC000;
constexpr uint16_t kSelfTestFirst = 0xD000;
constexpr uint16_t kSelfTestLast = 0xD7FF;
constexpr uint16_t kBasicFirst = 0xA000;
constexpr uint16_t kBasicLast = 0xBFFF;
constexpr uint8_t kNop = 0xEA;
constexpr uint8_t kRti = 0x40;

}  // namespace

TempWorkDir::TempWorkDir() {
    char aOld[4096];
    // If this fails the old path stays empty, and the destructor does not try to go back.
    if (getcwd(aOld, sizeof aOld)) m_sOldPath = aOld;
    std::string sTemplate =
        (std::filesystem::temp_directory_path() / "korvex-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable, terminated copy.
    std::vector<char> aName(sTemplate.begin(), sTemplate.end());
    aName.push_back('\0');
    if (!mkdtemp(aName.data())) {
        perror("mkdtemp");
        std::abort();
    }
    m_sPath = aName.data();
    if (chdir(m_sPath.c_str()) != 0) {
        // Going on would let the tests write their files into whatever directory they were started
        // from.
        perror("chdir");
        std::abort();
    }
}

TempWorkDir::~TempWorkDir() {
    // Leaves the directory before deleting it. The error code overload keeps remove_all from
    // throwing file system errors out of a destructor.
    if (!m_sOldPath.empty() && chdir(m_sOldPath.c_str()) != 0) perror("chdir");
    std::error_code ec;
    std::filesystem::remove_all(m_sPath, ec);
}

void WriteFile(const std::string &sName, const std::vector<uint8_t> &aBytes) {
    FILE *pFile = fopen(sName.c_str(), "wb");
    // A failed ASSERT returns from this function only; the caller carries on with the failure
    // recorded.
    ASSERT_NE(pFile, nullptr) << "cannot create " << sName;
    size_t lWritten = aBytes.empty() ? 0 : fwrite(aBytes.data(), 1, aBytes.size(), pFile);
    fclose(pFile);
    ASSERT_EQ(lWritten, aBytes.size()) << "cannot write " << sName;
}

std::vector<uint8_t> Series(size_t lCount, uint8_t cMul, uint8_t cAdd) {
    std::vector<uint8_t> a(lCount);
    // Values wrap at 256: a factor of 3 and a start of 250 give 250, 253, 0, 3.
    for (size_t i = 0; i < lCount; i++) a[i] = uint8_t(i * cMul + cAdd);
    return a;
}

void MachineTest::SetUp() {
    m_pWorkDir = new TempWorkDir();
    m_aOsImage.assign(kOsRomBytes, kNop);
    m_aBasicImage.assign(kBasicRomBytes, kNop);
    // A JMP to its own address, so the CPU circles here until a test supplies other code.
    SetCode(kDefaultResetEntry,
            {0x4C, uint8_t(kDefaultResetEntry), uint8_t(kDefaultResetEntry >> 8)});
    SetCode(kDefaultNmiHandler, {kRti});
    SetCode(kDefaultIrqHandler, {kRti});
    SetVectors(kDefaultNmiHandler, kDefaultResetEntry, kDefaultIrqHandler);
}

void MachineTest::TearDown() {
    // The machine goes first, while its working directory still exists.
    CloseMachine();
    delete m_pWorkDir;
    m_pWorkDir = nullptr;
}

void MachineTest::CloseMachine() {
    // Makes a second call harmless: both TearDown and OpenMachineAs call this without knowing
    // whether a machine is open.
    if (!m_pContext) return;
    AtariClose(m_pContext);
    _6502_Close(m_pContext);
    m_pContext = nullptr;
}

void MachineTest::SetCode(uint16_t usAddress, const std::vector<uint8_t> &aBytes) {
    for (size_t i = 0; i < aBytes.size(); i++) {
        // Wraps after $FFFF to $0000, which then counts as unmapped and fails the test.
        uint16_t a = uint16_t(usAddress + i);
        if (a >= kBasicFirst && a <= kBasicLast) {
            m_aBasicImage[a - kBasicFirst] = aBytes[i];
        } else if (a >= kOsFirst && !(a >= kSelfTestFirst && a <= kSelfTestLast)) {
            // The image starts at $C000, so $E000 lands at offset $2000. The self-test range is
            // refused although the image has bytes for it; bytes before a refused address stay
            // written.
            m_aOsImage[a - kOsFirst] = aBytes[i];
        } else {
            ADD_FAILURE() << "SetCode: address $" << std::hex << a << " is not in a mapped ROM";
            return;
        }
    }
}

void MachineTest::SetCode(uint16_t usAddress, std::initializer_list<uint8_t> aBytes) {
    SetCode(usAddress, std::vector<uint8_t>(aBytes));
}

void MachineTest::SetVectors(uint16_t usNmi, uint16_t usReset, uint16_t usIrq) {
    // The 6502 fetches its vectors from $FFFA in the order NMI, reset, IRQ, each low byte first.
    SetCode(0xFFFA, {uint8_t(usNmi), uint8_t(usNmi >> 8), uint8_t(usReset), uint8_t(usReset >> 8),
                     uint8_t(usIrq), uint8_t(usIrq >> 8)});
}

void MachineTest::WriteRomFiles() {
    WriteFile("ATARIXL.ROM", m_aOsImage);
    WriteFile("ATARIBAS.ROM", m_aBasicImage);
}

void MachineTest::Boot(int lFlags, const char *pDiskPath) {
    WriteRomFiles();
    OpenMachine(lFlags, pDiskPath);
}

void MachineTest::Boot(const AtariDescription &description, int lFlags, const char *pDiskPath) {
    WriteRomFiles();
    OpenMachineAs(&description, lFlags, pDiskPath);
}

void MachineTest::OpenMachine(int lFlags, const char *pDiskPath) {
    OpenMachineAs(nullptr, lFlags, pDiskPath);
}

void MachineTest::OpenMachine(const AtariDescription &description, int lFlags,
                              const char *pDiskPath) {
    OpenMachineAs(&description, lFlags, pDiskPath);
}

// pDescription null: AtariOpen, as the front ends start the machine.
void MachineTest::OpenMachineAs(const AtariDescription *pDescription, int lFlags,
                                const char *pDiskPath) {
    // Lets a test open a machine again, for instance with other flags, without closing the first
    // one itself.
    CloseMachine();
    _6502_Init();
    m_pContext = _6502_Open();
    ASSERT_NE(m_pContext, nullptr);
    if (pDescription)
        AtariOpenMachine(m_pContext, *pDescription, lFlags, pDiskPath);
    else
        AtariOpen(m_pContext, lFlags, pDiskPath);
    // Set only once the machine is open, so captions sent during opening do not reach m_pCaption.
    if (m_pCaption) m_pContext->pAtari->drive.pSetCaption = m_pCaption;
    _6502_Reset(m_pContext);
    // Gives ScreenLines valid addresses before the first frame has run.
    m_usFrameDisplayList = m_pContext->pAtari->usDisplayListAddress;
    m_usFrameScan = m_pContext->pAtari->usScanAddress;
}

void MachineTest::OpenMachineQuietly(int lFlags, const char *pDiskPath) {
    // Google Test allows one stdout capture at a time, so the caller must not have its own
    // running.
    testing::internal::CaptureStdout();
    OpenMachine(lFlags, pDiskPath);
    testing::internal::GetCapturedStdout();
}

void MachineTest::OpenMachineQuietly(const AtariDescription &description, int lFlags,
                                     const char *pDiskPath) {
    testing::internal::CaptureStdout();
    OpenMachineAs(&description, lFlags, pDiskPath);
    testing::internal::GetCapturedStdout();
}

uint8_t *MachineTest::Surface() const {
    return static_cast<uint8_t *>(m_pContext->pAtari->pSurface->pixels);
}

void MachineTest::Poke(uint16_t usAddress, std::initializer_list<uint8_t> aBytes) {
    // Stores straight into memory without going through a register's access function.
    for (uint8_t c : aBytes) m_pContext->pMemory[usAddress++] = c;
}

void MachineTest::RunFrames(int lFrames) {
    for (int i = 0; i < lFrames; i++) {
        // Saved before the frame runs, because the program may change both addresses during it.
        m_usFrameDisplayList = m_pContext->pAtari->usDisplayListAddress;
        m_usFrameScan = m_pContext->pAtari->usScanAddress;
        AtariExecuteOneFrame(m_pContext);
    }
}

std::vector<std::string> MachineTest::ScreenLines() const {
    return KorvexScreenText(m_pContext, m_usFrameDisplayList, m_usFrameScan);
}

std::string MachineTest::ScreenText() const {
    std::string sText;
    for (const std::string &sLine : ScreenLines()) sText += sLine + '\n';
    return sText;
}

bool MachineTest::ScreenHasLine(const std::string &sLine) const {
    // Kept in a variable because begin and end must come from the same vector.
    const std::vector<std::string> aLines = ScreenLines();
    return std::find(aLines.begin(), aLines.end(), sLine) != aLines.end();
}

void MachineTest::Key(SDLKey eSym, bool bDown, int lMod) {
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = eSym;
    event.key.keysym.mod = SDLMod(lMod);
    AtariKeyboardEvent(m_pContext, &event);
}

void MachineTest::Press(SDLKey eSym, int lMod) {
    // Shift goes down before the key and up after it, as on a real keyboard, in addition to the
    // modifier in the event.
    if (lMod & KMOD_LSHIFT) Key(SDLK_LSHIFT, true);
    Key(eSym, true, lMod);
    // Frames have to pass with the key down and again after its release, or the program gets no
    // time to notice either.
    RunFrames(int(kTypeHoldFrames));
    Key(eSym, false, lMod);
    if (lMod & KMOD_LSHIFT) Key(SDLK_LSHIFT, false);
    RunFrames(int(kTypeGapFrames));
}

void MachineTest::Type(const std::string &sText) {
    for (char c : sText) {
        SDLKey eSym = SDLK_UNKNOWN;
        bool bShift = false;
        if (!KorvexKeyForChar(c, &eSym, &bShift)) {
            // Characters before the unknown one have already been typed.
            ADD_FAILURE() << "Type: the machine's keyboard has no key for '" << c << "'";
            return;
        }
        Press(eSym, bShift ? KMOD_LSHIFT : 0);
    }
}

void MachineTest::RunCycles(uint64_t lCycles) {
    AtariState *pAtari = m_pContext->pAtari;
    // Does not update the saved display list and scan addresses, so ScreenLines goes on using
    // those of the last RunFrames or of the opening.
    for (uint64_t i = 0; i < lCycles; i++) Atari_StepCycle<false>(m_pContext, pAtari);
}

}  // namespace korvex_test
