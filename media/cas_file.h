// Cassette images: the CAS format, a tape as a list of records.
//
// A CAS file is a row of chunks, little-endian: a 4-byte ASCII type, the
// length of the data (2 bytes), an aux word (2 bytes), the data. "FUJI"
// comes first (its data a description of the tape, UTF-8; more may follow);
// "baud" sets the rate of the data chunks after it (aux; 600 until one
// says otherwise); "data" is one record as the serial port hears it
// (normally 132 bytes: $55 $55, the control byte, 128 data bytes, the
// checksum), its aux the silence before it in milliseconds. Other types are
// skipped by their length.
#ifndef KORVEX_MEDIA_CAS_FILE_H
#define KORVEX_MEDIA_CAS_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kCasChunkHeaderBytes = 8;
constexpr uint16_t kCasDefaultBaud = 600;

// One record on the tape: the gap before it, the rate its bytes go at, the
// bytes.
struct CasRecord {
    uint16_t usBaud;
    uint16_t usGapMs;
    std::vector<uint8_t> aBytes;
};

struct CasTape {
    std::string sDescription;  // the FUJI chunks' text, joined
    std::vector<CasRecord> aRecords;
};

// Parses a CAS file. False with one line in *pError (no newline) when it is
// not one: no FUJI chunk first, a chunk that runs past the end, a baud
// chunk of rate 0.
bool Cas_Parse(const uint8_t *pData, size_t lSize, CasTape *pTape, std::string *pError);

// The file of a tape: FUJI, then a baud chunk wherever the rate changes
// (and before the first record when it is not 600), a data chunk per
// record. Records longer than 65 535 bytes are cut there.
std::vector<uint8_t> Cas_Write(const CasTape &tape);

// The serial bus's checksum: an 8-bit sum with each carry added back.
uint8_t Cas_Checksum(const uint8_t *pData, size_t lCount);

// A record as the operating system writes one: $55 $55, cControl, the 128
// bytes of pData, the checksum of the 131 before it.
CasRecord Cas_MakeRecord(uint8_t cControl, const uint8_t *pData, uint16_t usGapMs);

#endif
