// CAS files (media/cas_file.h).
#include "media/cas_file.h"

#include <cstring>

namespace {

// Converts both ways between the bytes of a CAS file and a CasTape. Parsing walks the chunks once
// and carries the latest baud rate forward into each record; writing goes back over the records
// and emits a rate chunk only where the rate changes. Both start from kCasDefaultBaud, so a file
// written here reads back with the same rates only while the two agree on it.
constexpr size_t kCasRecordDataBytes = 128;
constexpr uint8_t kCasSpeedByte = 0x55;

uint16_t Cas_Word(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }

// The header has two bytes for lLength, so it must not exceed 65,535; Cas_Write cuts its data
// before calling. A 132-byte record gets $84 $00.
void Cas_PutChunk(std::vector<uint8_t> *pOut, const char *pType, uint16_t usAux,
                  const uint8_t *pData, size_t lLength) {
    const uint8_t aHeader[kCasChunkHeaderBytes] = {
        uint8_t(pType[0]),       uint8_t(pType[1]),     uint8_t(pType[2]),     uint8_t(pType[3]),
        uint8_t(lLength & 0xFF), uint8_t(lLength >> 8), uint8_t(usAux & 0xFF), uint8_t(usAux >> 8)};
    const size_t lAt = pOut->size();
    pOut->resize(lAt + kCasChunkHeaderBytes + lLength);
    memcpy(pOut->data() + lAt, aHeader, kCasChunkHeaderBytes);
    // A baud chunk passes a null pData, which memcpy must not be given even for 0 bytes.
    if (lLength) memcpy(pOut->data() + lAt + kCasChunkHeaderBytes, pData, lLength);
}

}  // namespace

uint8_t Cas_Checksum(const uint8_t *pData, size_t lCount) {
    uint32_t lSum = 0;
    for (size_t i = 0; i < lCount; i++) {
        const uint32_t t = lSum + pData[i];
        // The sum stays within 8 bits: $F0 + $20 = $110, and adding the carry to the low byte
        // gives $11.
        lSum = (t + (t >> 8)) & 0xFF;
    }
    return uint8_t(lSum);
}

CasRecord Cas_MakeRecord(uint8_t cControl, const uint8_t *pData, uint16_t usGapMs) {
    CasRecord record{kCasDefaultBaud, usGapMs, {}};
    std::vector<uint8_t> &a = record.aBytes;
    a.assign(kCasRecordDataBytes + 4, 0);
    a[0] = kCasSpeedByte;
    a[1] = kCasSpeedByte;
    a[2] = cControl;
    // pData must hold 128 readable bytes; a shorter block has to be padded by the caller.
    memcpy(&a[3], pData, kCasRecordDataBytes);
    a[kCasRecordDataBytes + 3] = Cas_Checksum(a.data(), kCasRecordDataBytes + 3);
    return record;
}

bool Cas_Parse(const uint8_t *pData, size_t lSize, CasTape *pTape, std::string *pError) {
    *pTape = CasTape{};
    if (lSize < kCasChunkHeaderBytes || memcmp(pData, "FUJI", 4) != 0) {
        *pError = "not a CAS file (no FUJI chunk at the start)";
        return false;
    }
    uint16_t usBaud = kCasDefaultBaud;
    size_t lAt = 0;
    while (lAt < lSize) {
        if (lSize - lAt < kCasChunkHeaderBytes) {
            *pError = "CAS file cut short in a chunk header at byte " + std::to_string(lAt);
            // Records go straight into *pTape, so after a failure it still holds those read before
            // the fault.
            return false;
        }
        const uint8_t *pChunk = pData + lAt;
        const size_t lLength = Cas_Word(pChunk + 4);
        const uint16_t usAux = Cas_Word(pChunk + 6);
        // Comparing with what remains avoids a sum that could wrap, and the header check above
        // keeps the subtraction from going below 0.
        if (lSize - lAt - kCasChunkHeaderBytes < lLength) {
            *pError = "CAS chunk at byte " + std::to_string(lAt) + " runs past the end";
            return false;
        }
        const uint8_t *pBody = pChunk + kCasChunkHeaderBytes;
        if (memcmp(pChunk, "FUJI", 4) == 0) {
            pTape->sDescription.append(reinterpret_cast<const char *>(pBody), lLength);
        } else if (memcmp(pChunk, "baud", 4) == 0) {
            if (usAux == 0) {
                *pError = "CAS baud chunk at byte " + std::to_string(lAt) + " gives rate 0";
                return false;
            }
            usBaud = usAux;
        } else if (memcmp(pChunk, "data", 4) == 0) {
            pTape->aRecords.push_back(
                CasRecord{usBaud, usAux, std::vector<uint8_t>(pBody, pBody + lLength)});
        }
        // Skipped types advance here too, by 8 bytes at least, so the loop ends.
        lAt += kCasChunkHeaderBytes + lLength;
    }
    return true;
}

std::vector<uint8_t> Cas_Write(const CasTape &tape) {
    std::vector<uint8_t> aOut;
    const std::string &s = tape.sDescription;
    // The description is cut at the largest length a chunk header can give.
    const size_t lText = s.size() < 0xFFFF ? s.size() : 0xFFFF;
    Cas_PutChunk(&aOut, "FUJI", 0, reinterpret_cast<const uint8_t *>(s.data()), lText);
    uint16_t usBaud = kCasDefaultBaud;
    for (const CasRecord &record : tape.aRecords) {
        // A record of rate 0 gets no baud chunk, which Cas_Parse would refuse, and so takes the
        // rate in force: 800 then 0 reads back as 800 twice.
        if (record.usBaud != usBaud && record.usBaud != 0) {
            usBaud = record.usBaud;
            Cas_PutChunk(&aOut, "baud", usBaud, nullptr, 0);
        }
        const size_t lLength = record.aBytes.size() < 0xFFFF ? record.aBytes.size() : 0xFFFF;
        Cas_PutChunk(&aOut, "data", record.usGapMs, record.aBytes.data(), lLength);
    }
    return aOut;
}
