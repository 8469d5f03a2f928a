// The byte writer and reader of save states (machine/save_state.h): plain
// little-endian numbers and byte runs, so a state reads the same on every
// host. The reader never reads past its bytes: a read beyond them yields
// zeros and marks the reader failed, which the section's check then reports.
#ifndef KORVEX_MACHINE_STATE_IO_H
#define KORVEX_MACHINE_STATE_IO_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct StateWriter {
    std::vector<uint8_t> aBytes;

    void U8(uint8_t c) { aBytes.push_back(c); }
    void Bool(bool b) { U8(b ? 1 : 0); }
    void U16(uint16_t us) {
        U8(uint8_t(us));
        U8(uint8_t(us >> 8));
    }
    void U32(uint32_t l) {
        U16(uint16_t(l));
        U16(uint16_t(l >> 16));
    }
    void U64(uint64_t ll) {
        U32(uint32_t(ll));
        U32(uint32_t(ll >> 32));
    }
    void I32(int32_t l) { U32(uint32_t(l)); }
    void F32(float f) {
        uint32_t l;
        memcpy(&l, &f, sizeof l);
        U32(l);
    }
    void Bytes(const uint8_t *p, size_t lCount) { aBytes.insert(aBytes.end(), p, p + lCount); }
    // A run of bytes with its length in front (32 bits).
    void Block(const uint8_t *p, size_t lCount) {
        U32(uint32_t(lCount));
        Bytes(p, lCount);
    }
    void Text(const std::string &s) {
        Block(reinterpret_cast<const uint8_t *>(s.data()), s.size());
    }
};

struct StateReader {
    const uint8_t *pData;
    size_t lSize;
    size_t lPos = 0;
    bool bFailed = false;

    StateReader(const uint8_t *p, size_t l) : pData(p), lSize(l) {}

    bool Take(size_t lCount) {
        if (bFailed || lSize - lPos < lCount) {
            bFailed = true;
            return false;
        }
        return true;
    }
    uint8_t U8() {
        if (!Take(1)) return 0;
        return pData[lPos++];
    }
    bool Bool() {
        const uint8_t c = U8();
        if (c > 1) bFailed = true;
        return c == 1;
    }
    uint16_t U16() {
        const uint16_t us = U8();
        return uint16_t(us | (uint16_t(U8()) << 8));
    }
    uint32_t U32() {
        const uint32_t l = U16();
        return l | (uint32_t(U16()) << 16);
    }
    uint64_t U64() {
        const uint64_t ll = U32();
        return ll | (uint64_t(U32()) << 32);
    }
    int32_t I32() { return int32_t(U32()); }
    float F32() {
        const uint32_t l = U32();
        float f;
        memcpy(&f, &l, sizeof f);
        return f;
    }
    void Bytes(uint8_t *p, size_t lCount) {
        if (!Take(lCount)) {
            memset(p, 0, lCount);
            return;
        }
        memcpy(p, pData + lPos, lCount);
        lPos += lCount;
    }
    // A Block of at most lMax bytes.
    bool Block(std::vector<uint8_t> *pBytes, size_t lMax) {
        const uint32_t lCount = U32();
        if (bFailed || lCount > lMax || !Take(lCount)) {
            bFailed = true;
            pBytes->clear();
            return false;
        }
        pBytes->assign(pData + lPos, pData + lPos + lCount);
        lPos += lCount;
        return true;
    }
    bool Text(std::string *pText, size_t lMax) {
        std::vector<uint8_t> a;
        if (!Block(&a, lMax)) return false;
        pText->assign(a.begin(), a.end());
        return true;
    }
    // Every byte read, none failed.
    bool Done() const { return !bFailed && lPos == lSize; }
};

#endif
