// The cassette recorder (devices/cassette.h).
#include "devices/cassette.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chips/atari_state.h"
#include "chips/pia.h"
#include "chips/pokey.h"
#include "chips/registers.h"
#include "media/cas_file.h"
#include "media/input_file.h"
#include "media/safe_file.h"
#include "rom/builtin_rom.h"
#include "rom/shared_equates.h"

struct AtariCassette {
    std::string sPath;
    CasTape tape;
    size_t lRecord = 0;              // the record playing, or the next
    size_t lByte = 0;                // its next byte
    uint64_t llGapLeft = 0;          // of the record's gap, cycles not yet played
    bool bGapTaken = false;          // llGapLeft holds the record's gap
    bool bMotor = false;             // as last looked at
    uint64_t llNextByte = kNoEvent;  // llClock at which the next byte is whole
    uint64_t llMotorStart = 0;       // llClock when the motor last started
    // Recording.
    bool bRecording = false;  // a record is being recorded
    CasRecord recording;
    bool bUnwritten = false;  // the tape has changes not in its file
    bool bLost = false;       // a write of the file failed
    // POKEY's own handlers of SEROUT and SKCTL, which the deck's call.
    _6502_AccessFunction pfnSerout = nullptr;
    _6502_AccessFunction pfnSkctl = nullptr;
};

namespace {

// The longest CAS file taken, and the rate of a recording.
constexpr uint64_t kCasLimitBytes = 16u << 20;
constexpr uint32_t kBitsPerByte = 10;  // start, 8 data, stop
constexpr uint8_t kSkctlTwoTone = 0x08;
constexpr uint8_t kSkstatSerialIn = 0x10;  // the serial input line, 1 = mark
constexpr uint32_t kPokeyPageFirst = 0xD200, kPokeyPageLast = 0xD2FF;  // POKEY and its mirrors

AtariCassette *Cassette_Deck(const _6502_Context *pContext) { return pContext->pAtari->pCassette; }

// The motor line: CA2 low runs the motor.
bool Cassette_MotorLine(const _6502_Context *pContext) { return Pia_CassetteMotorOn(pContext); }

uint64_t Cassette_Clock(const _6502_Context *pContext) {
    return AtariPacedClock(pContext->pAtari->description.videoStandard);
}

uint64_t Cassette_ByteCycles(const _6502_Context *pContext, uint16_t usBaud) {
    return Cassette_Clock(pContext) * kBitsPerByte / (usBaud ? usBaud : kCasDefaultBaud);
}

// Puts the serial-input slot at the deck's next byte.
void Cassette_Schedule(_6502_Context *pContext, AtariCassette *pDeck) {
    AtariState *pAtari = pContext->pAtari;
    pDeck->llNextByte = kNoEvent;
    // A record without bytes is only its gap: passed over.
    while (pDeck->lRecord < pDeck->tape.aRecords.size() &&
           pDeck->tape.aRecords[pDeck->lRecord].aBytes.empty())
        pDeck->lRecord++;
    if (pDeck->lRecord >= pDeck->tape.aRecords.size()) return;
    const CasRecord &record = pDeck->tape.aRecords[pDeck->lRecord];
    if (pDeck->lByte == 0 && !pDeck->bGapTaken) {
        pDeck->llGapLeft = uint64_t(record.usGapMs) * Cassette_Clock(pContext) / 1000;
        pDeck->bGapTaken = true;
    }
    const uint64_t llGap = pDeck->lByte == 0 ? pDeck->llGapLeft : 0;
    pDeck->llNextByte = pAtari->llClock + llGap + Cassette_ByteCycles(pContext, record.usBaud);
    pAtari->llSerialInputReadyCycle = pDeck->llNextByte;
    AtariTimedEventUpdate(pContext);
}

void Cassette_Unschedule(_6502_Context *pContext, AtariCassette *pDeck) {
    AtariState *pAtari = pContext->pAtari;
    if (pDeck->llNextByte == kNoEvent) return;
    if (pDeck->lByte == 0 && pDeck->lRecord < pDeck->tape.aRecords.size()) {
        // The gap played so far stays played.
        const uint64_t llByte =
            Cassette_ByteCycles(pContext, pDeck->tape.aRecords[pDeck->lRecord].usBaud);
        const uint64_t llLeft = pDeck->llNextByte > pAtari->llClock + llByte
                                    ? pDeck->llNextByte - pAtari->llClock - llByte
                                    : 0;
        pDeck->llGapLeft = llLeft;
    }
    if (pAtari->llSerialInputReadyCycle == pDeck->llNextByte) {
        pAtari->llSerialInputReadyCycle = kNoEvent;
        AtariTimedEventUpdate(pContext);
    }
    pDeck->llNextByte = kNoEvent;
}

void Cassette_WriteFile(AtariCassette *pDeck) {
    if (!pDeck->bUnwritten) return;
    pDeck->bUnwritten = false;
    const std::vector<uint8_t> aFile = Cas_Write(pDeck->tape);
    const int lError = SafeFile_Write(pDeck->sPath.c_str(), aFile.data(), aFile.size());
    if (lError != 0) {
        fprintf(stderr, "cannot write the tape to %s: %s\n",
                Atari_QuoteForMessage(pDeck->sPath).c_str(), strerror(lError));
        pDeck->bLost = true;
    }
}

// The motor has stopped: a record being recorded goes onto the tape.
void Cassette_EndRecording(AtariCassette *pDeck) {
    if (!pDeck->bRecording) return;
    pDeck->bRecording = false;
    if (pDeck->recording.aBytes.empty()) return;
    std::vector<CasRecord> &aRecords = pDeck->tape.aRecords;
    aRecords.resize(pDeck->lRecord);  // taped over from here on
    aRecords.push_back(pDeck->recording);
    pDeck->lRecord = aRecords.size();
    pDeck->lByte = 0;
    pDeck->bGapTaken = false;
    pDeck->bUnwritten = true;
    Cassette_WriteFile(pDeck);
}

// Starts or stops the tape when the motor line has changed.
void Cassette_FollowMotor(_6502_Context *pContext, AtariCassette *pDeck) {
    const bool bMotor = Cassette_MotorLine(pContext);
    if (bMotor == pDeck->bMotor) return;
    pDeck->bMotor = bMotor;
    if (bMotor) {
        pDeck->llMotorStart = pContext->pAtari->llClock;
        Cassette_Schedule(pContext, pDeck);
    } else {
        Cassette_Unschedule(pContext, pDeck);
        Cassette_EndRecording(pDeck);
    }
}

// The built-in ROM's C: answers 138 at once, as on a machine without a
// recorder, until a recorder is attached: then its handler table comes from
// kCassetteVectors. Another ROM is left as it is.
void Cassette_ConnectHandler(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    const uint8_t *pBuiltin = AtariBuiltinOsRom() + kOsRomC000Bytes + kSelfTestRomBytes;
    uint8_t *pRom = pAtari->pOsRomD800;
    const uint32_t lTable = kCassetteTable - kOsD800First;
    const uint32_t lVectors = kCassetteVectors - kOsD800First;
    if (memcmp(pRom + lTable, pBuiltin + lTable, kCassetteTableBytes) != 0 ||
        memcmp(pRom + lVectors, pBuiltin + lVectors, kCassetteTableBytes) != 0)
        return;
    uint8_t *pShown = pContext->pMemory + kCassetteTable;
    const bool bShown = memcmp(pShown, pRom + lTable, kCassetteTableBytes) == 0;
    memcpy(pRom + lTable, pRom + lVectors, kCassetteTableBytes);
    if (bShown) memcpy(pShown, pRom + lTable, kCassetteTableBytes);
}

// SEROUT/SERIN with a recorder attached: a byte written while the tape
// records goes onto it, anything else to the serial bus as before.
uint8_t *Cassette_SeroutSerin(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue && Cassette_Serout(pContext, *pValue)) return &pContext->pMemory[kSERIN];
    return Cassette_Deck(pContext)->pfnSerout(pContext, pValue);
}

// The serial input line as SKSTAT bit 4 shows it, bit by bit: mark (1) in
// a gap and with the motor stopped; in a byte the start bit (0), the 8 data
// bits, the stop bit (1). TODO(verify): the data bits low bit first, as
// POKEY sends them (the facts sheet notes one source that says high first).
bool Cassette_LineLevel(const _6502_Context *pContext, const AtariCassette *pDeck) {
    if (pDeck->llNextByte == kNoEvent) return true;
    const CasRecord &record = pDeck->tape.aRecords[pDeck->lRecord];
    const uint64_t llByte = Cassette_ByteCycles(pContext, record.usBaud);
    const uint64_t llClock = pContext->pAtari->llClock;
    if (llClock + llByte < pDeck->llNextByte) return true;  // the gap before it
    const uint64_t llBit = (llClock + llByte - pDeck->llNextByte) * kBitsPerByte / llByte;
    if (llBit == 0) return false;
    if (llBit > 8) return true;
    return (record.aBytes[pDeck->lByte] >> (llBit - 1)) & 1;
}

// SKCTL/SKSTAT with a recorder attached: a read shows the line in bit 4.
uint8_t *Cassette_SkctlSkstat(_6502_Context *pContext, uint8_t *pValue) {
    const AtariCassette *pDeck = Cassette_Deck(pContext);
    if (!pValue) {
        uint8_t &cSkstat = pContext->pMemory[kSKSTAT];
        const bool bMark = Cassette_LineLevel(pContext, pDeck);
        cSkstat = uint8_t(bMark ? cSkstat | kSkstatSerialIn : cSkstat & ~kSkstatSerialIn);
    }
    return pDeck->pfnSkctl(pContext, pValue);
}

// The handlers above over POKEY's own (kept in the deck, which they call)
// at SEROUT and SKSTAT and each of their mirrors.
void Cassette_ConnectSerialPort(_6502_Context *pContext, AtariCassette *pDeck) {
    pDeck->pfnSerout = pContext->pAccessTable[kSEROUT];
    pDeck->pfnSkctl = pContext->pAccessTable[kSKCTL];
    for (uint32_t a = kPokeyPageFirst; a <= kPokeyPageLast; a++) {
        const _6502_AccessFunction pAccess = pContext->pAccessTable[a];
        if ((a & 0x0F) == (kSEROUT & 0x0F) && pAccess == pDeck->pfnSerout)
            _6502_SetIo(pContext, uint16_t(a), Cassette_SeroutSerin);
        if ((a & 0x0F) == (kSKCTL & 0x0F) && pAccess == pDeck->pfnSkctl)
            _6502_SetIo(pContext, uint16_t(a), Cassette_SkctlSkstat);
    }
}

}  // namespace

bool Cassette_Insert(_6502_Context *pContext, const char *pPath, std::string *pError) {
    std::vector<uint8_t> aFile;
    std::string sWhy;
    CasTape tape;
    const AtariInputFileResult eRead =
        Atari_ReadInputFile(pPath, kCasLimitBytes, true, &aFile, &sWhy);
    if (eRead == kInputFileRefused) {
        *pError = Atari_QuoteForMessage(pPath) + ": " + sWhy;
        return false;
    }
    if (eRead == kInputFileRead && !Cas_Parse(aFile.data(), aFile.size(), &tape, &sWhy)) {
        *pError = Atari_QuoteForMessage(pPath) + ": " + sWhy;
        return false;
    }
    if (eRead == kInputFileMissing) tape.sDescription = "Korvex";
    Cassette_Remove(pContext);
    AtariCassette *pDeck = new AtariCassette;
    pDeck->sPath = pPath;
    pDeck->tape = std::move(tape);
    pContext->pAtari->pCassette = pDeck;
    Cassette_ConnectHandler(pContext);
    Cassette_ConnectSerialPort(pContext, pDeck);
    return true;
}

size_t Cassette_Records(const _6502_Context *pContext) {
    const AtariCassette *pDeck = Cassette_Deck(pContext);
    return pDeck ? pDeck->tape.aRecords.size() : 0;
}

void Cassette_Rewind(_6502_Context *pContext) {
    AtariCassette *pDeck = Cassette_Deck(pContext);
    if (!pDeck) return;
    Cassette_Unschedule(pContext, pDeck);
    Cassette_EndRecording(pDeck);
    pDeck->lRecord = 0;
    pDeck->lByte = 0;
    pDeck->bGapTaken = false;
    if (pDeck->bMotor) Cassette_Schedule(pContext, pDeck);
}

void Cassette_Remove(_6502_Context *pContext) {
    AtariCassette *pDeck = Cassette_Deck(pContext);
    if (!pDeck) return;
    for (uint32_t a = kPokeyPageFirst; a <= kPokeyPageLast; a++) {
        if (pContext->pAccessTable[a] == Cassette_SeroutSerin)
            _6502_SetIo(pContext, uint16_t(a), pDeck->pfnSerout);
        if (pContext->pAccessTable[a] == Cassette_SkctlSkstat)
            _6502_SetIo(pContext, uint16_t(a), pDeck->pfnSkctl);
    }
    Cassette_Unschedule(pContext, pDeck);
    Cassette_EndRecording(pDeck);
    Cassette_WriteFile(pDeck);
    delete pDeck;
    pContext->pAtari->pCassette = nullptr;
}

bool Cassette_Flush(_6502_Context *pContext) {
    AtariCassette *pDeck = Cassette_Deck(pContext);
    if (!pDeck) return true;
    Cassette_EndRecording(pDeck);
    Cassette_WriteFile(pDeck);
    return !pDeck->bLost;
}

void Cassette_Frame(_6502_Context *pContext) {
    AtariCassette *pDeck = Cassette_Deck(pContext);
    if (pDeck) Cassette_FollowMotor(pContext, pDeck);
}

void Cassette_SerialEvent(_6502_Context *pContext) {
    AtariCassette *pDeck = Cassette_Deck(pContext);
    if (!pDeck) return;
    AtariState *pAtari = pContext->pAtari;
    if (pDeck->llNextByte != kNoEvent && pDeck->llNextByte <= pAtari->llClock) {
        // The byte is whole: POKEY has raised its interrupt; SERIN holds it
        // (the motor ran as far as the deck knew, so it counts even when
        // the line has changed since).
        const CasRecord &record = pDeck->tape.aRecords[pDeck->lRecord];
        pContext->pMemory[kSERIN] = record.aBytes[pDeck->lByte];
        if (++pDeck->lByte >= record.aBytes.size()) {
            pDeck->lRecord++;
            pDeck->lByte = 0;
            pDeck->bGapTaken = false;
        }
        pDeck->llNextByte = kNoEvent;
        if (pDeck->bMotor) Cassette_Schedule(pContext, pDeck);
    }
    Cassette_FollowMotor(pContext, pDeck);
}

bool Cassette_Serout(_6502_Context *pContext, uint8_t cValue) {
    AtariCassette *pDeck = Cassette_Deck(pContext);
    if (!pDeck || !(pContext->pWriteShadow[kSKCTL] & kSkctlTwoTone)) return false;
    Cassette_FollowMotor(pContext, pDeck);
    if (!pDeck->bMotor) return false;
    AtariState *pAtari = pContext->pAtari;
    if (!pDeck->bRecording) {
        Cassette_Unschedule(pContext, pDeck);
        pDeck->bRecording = true;
        const uint64_t llRan = pAtari->llClock - pDeck->llMotorStart;
        const uint64_t llMs = llRan * 1000 / Cassette_Clock(pContext);
        pDeck->recording = CasRecord{kCasDefaultBaud, uint16_t(llMs < 0xFFFF ? llMs : 0xFFFF), {}};
    }
    if (pDeck->recording.aBytes.size() < 0xFFFF) pDeck->recording.aBytes.push_back(cValue);
    pAtari->llSerialOutputNeededCycle =
        pAtari->llClock + Cassette_ByteCycles(pContext, kCasDefaultBaud);
    AtariTimedEventUpdate(pContext);
    return true;
}
