// Writers of DCM, PRO and ATX images for tests (see disk_formats.h).
#include "support/disk_formats.h"

#include <algorithm>
#include <cstring>

namespace korvex_test {

namespace {

// Writes disk images into byte vectors, appending fields low byte first and patching those whose
// value is known only later. DcmArchive splits an ATR image into passes and codes each sector
// against the one stored before it. ProImage fills fixed entries of 140 bytes, with the phantoms
// after the 720 regular ones. AtxImage builds each track in a vector of its own, so that offsets
// inside it count from the track's start, and then appends it to the file.
void PutWord(std::vector<uint8_t> &a, uint32_t l) {
    a.push_back(uint8_t(l));
    a.push_back(uint8_t(l >> 8));
}

void PutLong(std::vector<uint8_t> &a, uint32_t l) {
    PutWord(a, l & 0xFFFF);
    PutWord(a, l >> 16);
}

// Overwrites four bytes that must already exist; the vector does not grow.
void SetLong(std::vector<uint8_t> &a, size_t lAt, uint32_t l) {
    for (int i = 0; i < 4; i++) a[lAt + size_t(i)] = uint8_t(l >> (8 * i));
}

// A DCM compressed block's data for the sector, or empty when it is no
// shorter than the whole sector.
std::vector<uint8_t> DcmCompress(const uint8_t *p, uint32_t lSize) {
    // The output alternates between the end offset of a literal stretch with its bytes, and the
    // end offset of a run with its one byte. A 128-byte sector of 1, 2 and 126 zeros becomes 2, 1,
    // 2, 128, 0.
    std::vector<uint8_t> a;
    uint32_t i = 0;
    // An offset has one byte, so the end of a 256-byte sector is written as 0.
    const auto Offset = [&](uint32_t l) { a.push_back(uint8_t(l == 256 ? 0 : l)); };
    while (i < lSize) {
        // Literal bytes up to the next run of four or more equal bytes.
        uint32_t lRun = i;
        // Hops from one group of equal bytes to the next; groups of up to three stay literal.
        while (lRun < lSize) {
            uint32_t l = lRun;
            while (l < lSize && p[l] == p[lRun]) l++;
            if (l - lRun >= 4) break;
            lRun = l;
        }
        if (lRun == 0 && i == 0) {
            a.push_back(0);  // no literal bytes first
        } else {
            // Directly after a run lRun equals i, so this offset announces no literal bytes.
            Offset(lRun);
        }
        for (; i < lRun; i++) a.push_back(p[i]);
        if (i == lSize) break;
        uint32_t lEnd = i;
        while (lEnd < lSize && p[lEnd] == p[i]) lEnd++;
        Offset(lEnd);
        a.push_back(p[i]);
        i = lEnd;
    }
    // This also drops a 256-byte sector without runs, the one case where a leading 0 would stand
    // for 256 literals instead of none.
    if (a.size() >= lSize) a.clear();
    return a;
}

}  // namespace

std::vector<uint8_t> DcmArchive(const std::vector<uint8_t> &aAtr, uint32_t lPasses) {
    const uint32_t lSectorSize = aAtr[4] | uint32_t(aAtr[5]) << 8;
    const uint32_t lParagraphs = aAtr[2] | uint32_t(aAtr[3]) << 8 | uint32_t(aAtr[6]) << 16;
    const uint32_t lBytes = lParagraphs * 16;
    // The first three sectors take 128 bytes each even in double density: 183936 bytes give 3 +
    // 183552 / 256 = 720 sectors.
    const uint32_t lSectors = lSectorSize == 128 ? lBytes / 128 : 3 + (lBytes - 384) / lSectorSize;
    const uint8_t cDensity = lSectorSize == 256 ? 0x20 : lSectors == 1040 ? 0x40 : 0x00;
    const auto Sector = [&](uint32_t s) {
        return s <= 3 ? &aAtr[16 + (s - 1) * 128] : &aAtr[16 + 384 + (s - 4) * lSectorSize];
    };
    std::vector<uint8_t> a;
    // Carries over from pass to pass and starts as zeros. Skipped sectors leave it alone, so the
    // comparison is with the last sector stored, not the last one on the disk.
    std::vector<uint8_t> aPrevious(256, 0);
    // Rounded up, so the last pass may be shorter: 1040 sectors in 3 passes make 347, 347 and 346.
    const uint32_t lPerPass = (lSectors + lPasses - 1) / lPasses;
    for (uint32_t lPass = 1; lPass <= lPasses; lPass++) {
        const uint32_t lFirst = (lPass - 1) * lPerPass + 1;
        const uint32_t lLast = std::min(lSectors, lPass * lPerPass);
        a.push_back(lPass == 1 ? 0xFA : 0xF9);
        // The pass number shares this byte with the density and the last-pass bit, which leaves
        // room for passes 1 to 31.
        a.push_back(uint8_t((lPass == lPasses ? 0x80 : 0) | cDensity | lPass));
        const auto Empty = [&](uint32_t l) {
            const uint32_t n = l <= 3 ? 128 : lSectorSize;
            const uint8_t *p = Sector(l);
            return std::all_of(p, p + n, [](uint8_t c) { return c == 0; });
        };
        std::vector<uint32_t> aNamed;  // the pass's sectors with data
        for (uint32_t s = lFirst; s <= lLast; s++) {
            if (!Empty(s)) aNamed.push_back(s);
        }
        // A pass without data still needs a start sector, so it names its first.
        PutWord(a, aNamed.empty() ? lFirst : aNamed[0]);
        for (size_t k = 0; k < aNamed.size(); k++) {
            const uint32_t s = aNamed[k];
            const uint32_t n = s <= 3 ? 128 : lSectorSize;
            const uint8_t *p = Sector(s);
            const size_t lType = a.size();
            // lStart becomes the first byte that differs from the previous sector, and lEnd one
            // past the last that differs.
            uint32_t lStart = 0;
            while (lStart < n && p[lStart] == aPrevious[lStart]) lStart++;
            uint32_t lEnd = n;
            while (lEnd > 0 && p[lEnd - 1] == aPrevious[lEnd - 1]) lEnd--;
            const std::vector<uint8_t> aPacked = DcmCompress(p, n);
            // Must be tested first: with no difference lEnd is 0, and the $41 branch would store
            // lEnd - 1 as $FF.
            if (lStart == n) {
                a.push_back(0x46);
            } else if (std::all_of(p, p + n, [&](uint8_t c) { return c == p[0]; })) {
                a.push_back(0x42);
                a.push_back(p[0]);
            } else if (lEnd < n / 2) {
                a.push_back(0x41);
                // Stores the index of the last changed byte, then the bytes from there down to 0.
                // With the last change at byte 5, that is 5 followed by p[5] to p[0].
                a.push_back(uint8_t(lEnd - 1));
                for (uint32_t i = lEnd; i-- > 0;) a.push_back(p[i]);
            } else if (lStart > n / 2) {
                a.push_back(0x44);
                // The tail runs to the sector's end, so its start is enough: 100 in a 128-byte
                // sector is followed by 28 bytes.
                a.push_back(uint8_t(lStart));
                for (uint32_t i = lStart; i < n; i++) a.push_back(p[i]);
            } else if (!aPacked.empty()) {
                a.push_back(0x43);
                a.insert(a.end(), aPacked.begin(), aPacked.end());
            } else {
                a.push_back(0x47);
                a.insert(a.end(), p, p + n);
            }
            // The next block's sector: the one after (bit 7), or its number.
            if (k + 1 == aNamed.size() || aNamed[k + 1] == s + 1) {
                // Patches the type byte already written. For sectors 5, 6 and 9, block 5 gets the
                // bit, block 6 is followed by the word 9, and block 9, the last, gets the bit too.
                a[lType] |= 0x80;
            } else {
                PutWord(a, aNamed[k + 1]);
            }
            std::copy(p, p + n, aPrevious.begin());
        }
        a.push_back(0x45);
    }
    return a;
}

std::vector<uint8_t> ProImage(const std::vector<ProSector> &aSectors) {
    constexpr uint32_t kSectors = 720;
    uint32_t lPhantoms = 0;
    for (const ProSector &sector : aSectors) lPhantoms += uint32_t(sector.aPhantoms.size());
    const uint32_t lEntries = kSectors + lPhantoms;
    // Phantoms are counted beforehand so that the vector has its full size before Entry hands out
    // pointers into it.
    std::vector<uint8_t> a(16 + size_t(lEntries) * 140, 0);
    // The entry count goes high byte first, unlike the words of the other two formats.
    a[0] = uint8_t(lEntries >> 8);
    a[1] = uint8_t(lEntries);
    a[2] = 'P';
    a[3] = '2';
    const auto Entry = [&](uint32_t l) { return &a[16 + size_t(l) * 140]; };
    uint32_t lNext = kSectors;
    for (uint32_t s = 0; s < kSectors; s++) {
        uint8_t *p = Entry(s);
        p[1] = 0xFF;
        p[2] = 0xE0;
        if (s >= aSectors.size()) continue;
        const ProSector &sector = aSectors[s];
        p[1] = sector.cController;
        std::copy(sector.aData.begin(), sector.aData.end(), p + 12);
        p[5] = uint8_t(sector.aPhantoms.size());
        for (size_t i = 0; i < sector.aPhantoms.size(); i++) {
            uint8_t *pPhantom = Entry(lNext);
            pPhantom[1] = sector.cController;
            std::copy(sector.aPhantoms[i].begin(), sector.aPhantoms[i].end(), pPhantom + 12);
            lNext++;
            // lNext has already moved on, so the phantom at entry index 720 is stored as 1. Data
            // begins at byte 12, which leaves bytes 7 to 11 for at most five phantoms.
            p[7 + i] = uint8_t(lNext - kSectors);  // phantom n is entry 720 + n
        }
    }
    return a;
}

std::vector<uint8_t> AtxImage(uint8_t cDensity,
                              const std::vector<std::vector<AtxSector>> &aTracks) {
    const uint32_t lSize = cDensity == 2 ? 256 : 128;
    std::vector<uint8_t> a(48, 0);
    memcpy(a.data(), "AT8X", 4);
    a[4] = 1;
    a[18] = cDensity;
    SetLong(a, 28, 48);
    for (size_t t = 0; t < aTracks.size(); t++) {
        const std::vector<AtxSector> &aSectors = aTracks[t];
        std::vector<uint8_t> r;
        PutLong(r, 0);  // length, set below
        PutWord(r, 0);  // a track
        PutWord(r, 0);
        r.push_back(uint8_t(t));
        r.push_back(0);
        PutWord(r, uint32_t(aSectors.size()));
        PutWord(r, 0);
        PutWord(r, 0);
        PutLong(r, 0);
        PutLong(r, 32);  // the first chunk right after the headers
        PutLong(r, 0);
        PutLong(r, 0);
        // The list, then the data chunk, then weak and extended chunks.
        PutLong(r, uint32_t(8 + 8 * aSectors.size()));
        r.push_back(0x01);
        r.push_back(0);
        PutWord(r, 0);
        // The list is reserved as zeros here and filled in the data loop, where each sector's
        // offset becomes known.
        const size_t lEntries = r.size();
        r.resize(r.size() + 8 * aSectors.size(), 0);
        PutLong(r, uint32_t(8 + lSize * aSectors.size()));
        r.push_back(0x00);
        r.push_back(0);
        PutWord(r, 0);
        for (size_t i = 0; i < aSectors.size(); i++) {
            const AtxSector &sector = aSectors[i];
            // Taken anew for each sector, and not used after the insert below, which may move the
            // vector's storage.
            uint8_t *p = &r[lEntries + 8 * i];
            p[0] = sector.cNumber;
            p[1] = sector.cStatus;
            p[2] = uint8_t(sector.usPosition);
            p[3] = uint8_t(sector.usPosition >> 8);
            // Counts from the track's start: with 18 sectors the first data byte is at 32 + 8 +
            // 144 + 8 = 192.
            const uint32_t lOffset = uint32_t(r.size());
            for (int k = 0; k < 4; k++) p[4 + k] = uint8_t(lOffset >> (8 * k));
            std::vector<uint8_t> aData = sector.aData;
            aData.resize(lSize, 0);
            r.insert(r.end(), aData.begin(), aData.end());
        }
        for (size_t i = 0; i < aSectors.size(); i++) {
            const AtxSector &sector = aSectors[i];
            if (sector.lWeakFirst >= 0) {
                PutLong(r, 8);
                r.push_back(0x10);
                // Names the sector by its place in the list, not by cNumber, so two sectors with
                // the same number stay distinct.
                r.push_back(uint8_t(i));
                PutWord(r, uint32_t(sector.lWeakFirst));
            }
            if (sector.lSizeCode >= 0) {
                PutLong(r, 8);
                r.push_back(0x11);
                r.push_back(uint8_t(i));
                PutWord(r, uint32_t(sector.lSizeCode));
            }
        }
        PutLong(r, 0);  // the end of the track's chunks
        PutLong(r, 0);
        SetLong(r, 0, uint32_t(r.size()));
        a.insert(a.end(), r.begin(), r.end());
    }
    SetLong(a, 32, uint32_t(a.size()));
    return a;
}

}  // namespace korvex_test
