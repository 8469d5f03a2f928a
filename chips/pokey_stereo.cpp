// The second POKEY (see pokey_stereo.h).
#include "chips/pokey_stereo.h"

#include <array>
#include <utility>

#include "chips/atari_state.h"
#include "chips/registers.h"

namespace {

constexpr uint8_t kNothingWired = 0xFF;

// POKEY's registers by their offset from the chip's base.
constexpr uint8_t kOffsetAllpot = uint8_t(kALLPOT - kAUDF1);  // $08, read
constexpr uint8_t kOffsetStimer = uint8_t(kSTIMER - kAUDF1);  // $09, write
constexpr uint8_t kOffsetRandom = uint8_t(kRANDOM - kAUDF1);  // $0A, read
constexpr uint8_t kOffsetSkctl = uint8_t(kSKCTL - kAUDF1);    // $0F, write

constexpr bool IsSoundRegister(uint8_t cOffset) {
    return cOffset <= kOffsetStimer || cOffset == kOffsetSkctl;
}

// One register of the second chip at any of its addresses: a write stored
// at its own address and, for the sound registers, heard; a read as its
// read side, RANDOM drawn at the machine clock.
template <uint8_t kOffset>
uint8_t *PokeyStereo_Register(_6502_Context *pContext, uint8_t *pValue) {
    constexpr uint16_t kAddress = kStereoPokeyBase + kOffset;
    AtariState *pAtari = pContext->pAtari;
    if (pValue) {
        pContext->pWriteShadow[kAddress] = *pValue;
        if constexpr (IsSoundRegister(kOffset))
            PokeySound_Write(&pAtari->pokey.stereoSound, pAtari->llClock, kOffset, *pValue);
    }
    if constexpr (kOffset == kOffsetRandom)
        pContext->pMemory[kAddress] =
            PokeySound_Random(&pAtari->pokey.stereoSound, pAtari->llClock);
    return &pContext->pMemory[kAddress];
}

template <uint8_t... kOffsets>
constexpr std::array<_6502_AccessFunction, sizeof...(kOffsets)> MakeTable(
    std::integer_sequence<uint8_t, kOffsets...>) {
    return {PokeyStereo_Register<kOffsets>...};
}

constexpr auto m_aHandlers = MakeTable(std::make_integer_sequence<uint8_t, 16>());

}  // namespace

void PokeyStereo_Install(_6502_Context *pContext, uint8_t cPotUnplugged) {
    // Its own 16 registers; the machine's mirrors (AtariInstallMirrors,
    // machine/atari.cpp) repeat both chips every 32 bytes over the page.
    for (uint8_t c = 0; c < 16; c++) {
        const uint16_t usAddress = uint16_t(kStereoPokeyBase + c);
        _6502_SetIo(pContext, usAddress, m_aHandlers[c]);
        pContext->pWriteShadow[usAddress] = 0;
        pContext->pMemory[usAddress] = c < kOffsetAllpot ? cPotUnplugged : kNothingWired;
    }
}
