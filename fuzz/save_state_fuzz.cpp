// Fuzz target: the save-state loader (machine/save_state), on a machine of
// each kind started once with the built-in ROM.
//
// Input byte 0: bit 0 the kind (full machine when set; with bit 3 too, the
// full machine with the 130XE's banks, the processor in a bank ANTIC does
// not see, so that the banks' section and the processor's window are in
// the state); bit 1 set: a real
// state of that machine changed by the rest of the input and sealed again
// (its checksum made right), so that most inputs get past the checksum to
// the section checks; bytes 1.. are then patches of three bytes each (a
// 16-bit offset, scaled over the state, and the byte to put there), and
// bit 2 cuts the state at the last patch's offset. Bit 1 clear: the rest is
// the file.
//
// Properties: a refused state leaves the machine exactly as it was and
// says why in one line; an accepted one saves back to a state that loads
// again and saves the same (nothing is read that is not kept).
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chips/registers.h"
#include "frontend/common/session.h"
#include "machine/atari.h"
#include "machine/save_state.h"

namespace {

void Check(bool b, const char *pWhat) {
    if (!b) {
        fprintf(stderr, "save_state_fuzz: %s\n", pWhat);
        abort();
    }
}

struct FuzzMachine {
    _6502_Context *pContext = nullptr;
    std::vector<uint8_t> aState;  // a real state of it
};

FuzzMachine &Machine(bool bFull, bool bBanks) {
    static FuzzMachine s_aMachines[3];
    FuzzMachine &m = s_aMachines[bFull ? (bBanks ? 2 : 1) : 0];
    if (!m.pContext) {
        static bool s_bSdl = false;
        if (!s_bSdl) SDL_Init(SDL_INIT_NOPARACHUTE);
        s_bSdl = true;
        // Quiet: the ROM notices would flood the fuzzer's output.
        FILE *pOut = freopen("/dev/null", "w", stdout);
        (void)pOut;
        const int lFlags = !bFull   ? 0
                           : bBanks ? AtariMemoryFlag(AtariMemoryLayout::k130Xe)
                                    : kAtariFlagFullMachine;
        m.pContext = KorvexStartMachine(lFlags, nullptr);
        Check(m.pContext != nullptr, "no machine");
        AtariSetRandomSeed(m.pContext, 1);
        for (int i = 0; i < 3; i++) AtariExecuteOneFrame(m.pContext);
        if (bBanks) {
            // PORTB $E3: the processor in bank 0, ANTIC in main memory.
            uint8_t cPortB = 0xE3;
            m.pContext->usAddress = kPORTB;
            m.pContext->pAccessTable[kPORTB](m.pContext, &cPortB);
            AtariExecuteOneFrame(m.pContext);
        }
        m.aState = AtariSaveState(m.pContext);
    }
    return m;
}

void Seal(std::vector<uint8_t> &a) {
    if (a.size() < kSaveStateHeaderBytes) return;
    const uint32_t l =
        AtariCrc32(a.data() + kSaveStateHeaderBytes, a.size() - kSaveStateHeaderBytes);
    for (int i = 0; i < 4; i++) a[24 + size_t(i)] = uint8_t(l >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    if (lSize == 0) return 0;
    const bool bFull = pData[0] & 1;
    FuzzMachine &m = Machine(bFull, pData[0] & 8);
    std::vector<uint8_t> aInput;
    if (pData[0] & 2) {
        aInput = m.aState;
        size_t lLast = aInput.size();
        for (size_t i = 1; i + 2 < lSize; i += 3) {
            const size_t lWord = size_t(pData[i]) | size_t(pData[i + 1]) << 8;
            lLast = lWord * aInput.size() / 65536;
            aInput[lLast] = pData[i + 2];
        }
        if (pData[0] & 4) aInput.resize(lLast);
        Seal(aInput);
    } else {
        aInput.assign(pData + 1, pData + lSize);
    }

    // The machine holds the real state between inputs.
    std::string sError;
    if (!AtariLoadState(m.pContext, aInput.data(), aInput.size(), &sError)) {
        Check(!sError.empty() && sError.find('\n') == std::string::npos, "refusal not one line");
        Check(AtariSaveState(m.pContext) == m.aState, "a refused state changed the machine");
        return 0;
    }
    const std::vector<uint8_t> aSaved = AtariSaveState(m.pContext);
    Check(AtariLoadState(m.pContext, aSaved.data(), aSaved.size(), &sError),
          "an accepted state saves to one that is refused");
    Check(AtariSaveState(m.pContext) == aSaved, "a state does not save as it loads");
    // Back to the real state for the next input.
    Check(AtariLoadState(m.pContext, m.aState.data(), m.aState.size(), &sError),
          "the real state is refused");
    return 0;
}
