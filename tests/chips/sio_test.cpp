// The serial disk drive behind SEROUT/SERIN: command frames written byte by
// byte through the $D20D handler against small ATR images built here, the
// response read back through SERIN, the serial events' due cycles, the
// caption and the refusals; the full machine's writes, formats and status;
// and one interrupt-driven sector read by a small 6502 program, as the
// machine's OS does it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chips/pokey.h"
#include "chips/registers.h"
#include "chips/sio.h"
#include "machine/atari.h"
#include "media/atr_image.h"
#include "support/machine_fixture.h"

namespace {

constexpr uint64_t kStartClock = 100000;  // any clock; distances are relative
constexpr uint64_t kClockPerByte = 37;    // the test moves the clock between bytes

std::string m_sCaption;
int m_lCaptionCalls;

void RecordCaption(const char *pTitle, const char *pIcon) {
    m_sCaption = pTitle;
    EXPECT_EQ(pIcon, nullptr);
    m_lCaptionCalls++;
}

// The bus checksum computed another way: an end-around-carry sum is the
// total modulo 255, shown as 1..255 once any byte is non-zero.
uint8_t ReferenceChecksum(const uint8_t *pData, size_t lCount) {
    uint64_t llTotal = 0;
    for (size_t i = 0; i < lCount; i++) llTotal += pData[i];
    return llTotal == 0 ? 0 : uint8_t((llTotal - 1) % 255 + 1);
}

uint8_t FrameChecksum(uint8_t cDevice, uint8_t cCommand, uint8_t cAux1, uint8_t cAux2) {
    const uint8_t a[4] = {cDevice, cCommand, cAux1, cAux2};
    return ReferenceChecksum(a, 4);
}

// An ATR image of lSectors sectors (three 128-byte boot sectors, then
// usSectorSize bytes each). Every data byte depends on its file offset, so a
// wrong offset shows.
std::vector<uint8_t> MakeAtr(uint16_t usSectorSize, uint32_t lSectors, uint8_t cSalt = 0) {
    std::vector<uint8_t> a = korvex_atr::Image({}, lSectors, usSectorSize);
    for (size_t i = korvex_atr::kHeaderBytes; i < a.size(); i++)
        a[i] = uint8_t(i * 7 + (i >> 8) * 13 + cSalt);
    return a;
}

class SioTest : public korvex_test::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        m_sCaption = "untouched";
        m_lCaptionCalls = 0;
        m_pCaption = RecordCaption;
    }

    // The image goes straight into the drive's buffer, as a loaded file
    // would: these tests give the drive headers that no file would pass
    // (odd sector sizes, no disk byte).
    void BootWithImage(const std::vector<uint8_t> &aImage, int lFlags = 0) {
        m_aImage = aImage;
        Boot(lFlags, nullptr);
        ASSERT_LE(aImage.size(), kDiskImageBytes);
        memcpy(Atari()->pDiskImage, aImage.data(), aImage.size());
        Atari()->lDiskImageSize = uint32_t(aImage.size());
        Atari()->llClock = kStartClock;
    }

    // Writes one byte through the machine's $D20D handler, then checks the
    // output-needed event and the event invariant.
    void Serout(uint8_t c) {
        Atari()->llClock += kClockPerByte;
        Write(kSEROUT, c);
        EXPECT_EQ(Atari()->llSerialOutputNeededCycle, Atari()->llClock + 900);
        ExpectEventInvariant();
    }

    void SendFrame(uint8_t cDevice, uint8_t cCommand, uint16_t usSector) {
        uint8_t cAux1 = uint8_t(usSector), cAux2 = uint8_t(usSector >> 8);
        SendFrameRaw(cDevice, cCommand, cAux1, cAux2,
                     FrameChecksum(cDevice, cCommand, cAux1, cAux2));
    }

    void SendFrameRaw(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4) {
        for (uint8_t c : {c0, c1, c2, c3, c4}) Serout(c);
    }

    uint8_t Serin() { return Read(kSERIN); }

    void ClearSerialSlots() {
        Atari()->llSerialOutputNeededCycle = kNoEvent;
        Atari()->llSerialOutputDoneCycle = kNoEvent;
        Atari()->llSerialInputReadyCycle = kNoEvent;
        AtariTimedEventUpdate(Context());
    }

    // Reads SERIN for as long as each read announces the next byte (input
    // ready 900 cycles on); the read that announces nothing is the last.
    std::vector<uint8_t> Drain() {
        std::vector<uint8_t> a;
        for (int i = 0; i < 2000; i++) {
            Atari()->llSerialInputReadyCycle = kNoEvent;
            AtariTimedEventUpdate(Context());
            Atari()->llClock += kClockPerByte;
            a.push_back(Serin());
            ExpectEventInvariant();
            if (Atari()->llSerialInputReadyCycle == kNoEvent) break;
            EXPECT_EQ(Atari()->llSerialInputReadyCycle, Atari()->llClock + 900)
                << "after byte " << i;
        }
        return a;
    }

    void ExpectEventInvariant() {
        AtariState *p = Atari();
        uint64_t llMin =
            std::min({p->llDliCycle, p->llSerialOutputNeededCycle, p->llSerialOutputDoneCycle,
                      p->llSerialInputReadyCycle, p->llTimer1Cycle, p->llTimer2Cycle,
                      p->llTimer4Cycle, p->antic.llPlayerDmaCycle});
        EXPECT_EQ(p->llEventCycle, llMin);
    }

    // $41 $43, the image bytes at lOffset, their checksum.
    std::vector<uint8_t> SectorResponse(size_t lOffset, size_t lLength) const {
        std::vector<uint8_t> a(lLength + 3);
        a[0] = 0x41;
        a[1] = 0x43;
        for (size_t i = 0; i < lLength; i++) a[2 + i] = m_aImage.at(lOffset + i);
        a[2 + lLength] = ReferenceChecksum(&a[2], lLength);
        return a;
    }

    std::vector<uint8_t> m_aImage;
};

// The drive is the machine's: a second machine opened in the same process
// has an idle drive of its own, and opening it leaves the first machine's
// drive where it was, half a command frame in.
TEST_F(SioTest, EachMachineHasItsOwnDrive) {
    BootWithImage(MakeAtr(128, 8));
    Write(kSEROUT, 0x31);
    Write(kSEROUT, 0x52);
    _6502_Context *pOther = _6502_Open();
    ASSERT_NE(pOther, nullptr);
    AtariOpen(pOther, 0, nullptr);
    SioDriveState mine, other;
    Sio_GetState(Context(), &mine);
    Sio_GetState(pOther, &other);
    EXPECT_EQ(other.usOutIndex, 0);
    EXPECT_EQ(mine.usOutIndex, 2) << "the second machine's start reset the first one's drive";
    Sio_SetWriteProtected(pOther, false);
    EXPECT_TRUE(Sio_WriteProtected(Context()));
    AtariClose(pOther);
    _6502_Close(pOther);
}

TEST_F(SioTest, ReadSectorOneStreamsAckCompleteDataAndChecksumWithItsEvents) {
    BootWithImage(MakeAtr(128, 720));
    ClearSerialSlots();

    // The first frame of every boot: device $31, read, sector 1, checksum $84.
    for (uint8_t c : std::initializer_list<uint8_t>{0x31, 0x52, 0x01, 0x00}) {
        Serout(c);
        EXPECT_EQ(Atari()->llSerialOutputDoneCycle, kNoEvent) << "frame not complete yet";
        EXPECT_EQ(Atari()->llSerialInputReadyCycle, kNoEvent);
    }
    EXPECT_EQ(FrameChecksum(0x31, 0x52, 0x01, 0x00), 0x84);
    Serout(0x84);
    uint64_t llLastByte = Atari()->llClock;
    EXPECT_EQ(Atari()->llSerialOutputNeededCycle, llLastByte + 900);
    EXPECT_EQ(Atari()->llSerialOutputDoneCycle, llLastByte + 1500);
    EXPECT_EQ(Atari()->llSerialInputReadyCycle, llLastByte + 3000);
    EXPECT_EQ(Atari()->llEventCycle, llLastByte + 900);
    EXPECT_EQ(m_sCaption, std::string(kAtariCaption) + "  [1]");

    std::vector<uint8_t> aExpected = SectorResponse(16, 128);
    ASSERT_EQ(aExpected.size(), 131u);
    EXPECT_EQ(Drain(), aExpected);

    // Nothing pending any more: SERIN keeps the last byte (the checksum) and
    // announces nothing.
    EXPECT_EQ(Serin(), aExpected.back());
    EXPECT_EQ(Serin(), aExpected.back());
    EXPECT_EQ(Atari()->llSerialInputReadyCycle, kNoEvent);
    EXPECT_EQ(Memory()[kSERIN], aExpected.back());
}

struct SectorCase {
    uint16_t usSector;
    size_t lOffset;  // in the image file
    size_t lLength;
};

TEST_F(SioTest, SectorOffsetsOnADoubleDensityImage) {
    BootWithImage(MakeAtr(256, 10));
    const SectorCase aCases[] = {
        {1, 16, 128},  {2, 144, 128}, {3, 272, 128},
        {4, 400, 256}, {5, 656, 256}, {10, 16 + 384 + 6 * 256, 256},
    };
    for (const SectorCase &c : aCases) {
        SCOPED_TRACE("sector " + std::to_string(c.usSector));
        SendFrame(0x31, 0x52, c.usSector);
        EXPECT_EQ(m_sCaption,
                  std::string(kAtariCaption) + "  [" + std::to_string(c.usSector) + "]");
        EXPECT_EQ(Drain(), SectorResponse(c.lOffset, c.lLength));
    }
}

TEST_F(SioTest, LargestSectorThatFitsTheBufferIsAnswered) {
    BootWithImage(MakeAtr(1021, 5));
    SendFrame(0x31, 0x52, 5);
    std::vector<uint8_t> aResponse = Drain();
    ASSERT_EQ(aResponse.size(), 1024u);
    EXPECT_EQ(aResponse, SectorResponse(16 + 384 + 1021, 1021));
}

TEST_F(SioTest, DeviceIdIsNotExamined) {
    BootWithImage(MakeAtr(128, 720));
    SendFrame(0x32, 0x52, 2);
    EXPECT_EQ(m_sCaption, std::string(kAtariCaption) + "  [2]");
    EXPECT_EQ(Drain(), SectorResponse(144, 128));
}

// With the full machine the caption keeps saying so while the drive works.
TEST_F(SioTest, FullMachineCaptionKeepsItsName) {
    BootWithImage(MakeAtr(128, 720), kAtariFlagFullMachine);
    SendFrame(0x31, 0x52, 2);
    EXPECT_EQ(m_sCaption, std::string(kAtariCaptionFullMachine) + "  [2]");
    EXPECT_EQ(Drain(), SectorResponse(144, 128));
    SendFrame(0x31, 0x53, 0);
    EXPECT_EQ(m_sCaption, std::string(kAtariCaptionFullMachine) + "  [-]");
}

TEST_F(SioTest, IdleBytesBeforeAFrameAreIgnoredButEachSchedulesOutputNeeded) {
    BootWithImage(MakeAtr(128, 720));
    // Serout checks the output-needed event for every byte.
    for (uint8_t c : std::initializer_list<uint8_t>{0x00, 0xFF, 0x00, 0xFF}) Serout(c);
    EXPECT_EQ(m_lCaptionCalls, 0);
    SendFrame(0x31, 0x52, 3);
    EXPECT_EQ(m_lCaptionCalls, 1);
    EXPECT_EQ(Drain(), SectorResponse(272, 128));
}

TEST_F(SioTest, WrongChecksumDropsTheFrameSilently) {
    BootWithImage(MakeAtr(128, 720));
    ClearSerialSlots();
    SendFrameRaw(0x31, 0x52, 0x01, 0x00, 0x85);
    EXPECT_EQ(m_lCaptionCalls, 0);
    EXPECT_EQ(m_sCaption, "untouched");
    EXPECT_EQ(Atari()->llSerialOutputDoneCycle, kNoEvent);
    EXPECT_EQ(Atari()->llSerialInputReadyCycle, kNoEvent);

    // The drive waits for a fresh frame: the next five bytes are one.
    SendFrame(0x31, 0x52, 1);
    EXPECT_EQ(m_sCaption, std::string(kAtariCaption) + "  [1]");
    EXPECT_EQ(Drain(), SectorResponse(16, 128));
}

TEST_F(SioTest, UnsupportedCommandPrintsItsMessageAndSendsNothing) {
    BootWithImage(MakeAtr(128, 720));
    ClearSerialSlots();
    testing::internal::CaptureStdout();
    SendFrame(0x31, 0x50, 1);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unsupported SIO command $50!\n");
    EXPECT_EQ(Atari()->llSerialOutputDoneCycle, Atari()->llClock + 1500);
    EXPECT_EQ(Atari()->llSerialInputReadyCycle, kNoEvent);
    EXPECT_EQ(m_lCaptionCalls, 0);
}

struct StatusCase {
    uint16_t usSectorSize;
    std::vector<uint8_t> aAnswer;
};

TEST_F(SioTest, StatusAnswersByDensity) {
    const std::vector<uint8_t> aSingle = {0x41, 0x43, 0x10, 0x00, 0x01, 0x00, 0x11};
    const std::vector<uint8_t> aDouble = {0x41, 0x43, 0x30, 0x00, 0x01, 0x00, 0x31};
    // Sizes other than 128 and 256 get the nearer known answer.
    const StatusCase aCases[] = {
        {128, aSingle}, {256, aDouble}, {512, aDouble},
        {129, aDouble}, {100, aSingle}, {0, aSingle},
    };
    for (const StatusCase &c : aCases) {
        SCOPED_TRACE("sector size " + std::to_string(c.usSectorSize));
        BootWithImage(MakeAtr(c.usSectorSize, 4));
        ClearSerialSlots();
        SendFrame(0x31, 0x53, 0);
        EXPECT_EQ(m_sCaption, std::string(kAtariCaption) + "  [-]");
        EXPECT_EQ(Atari()->llSerialInputReadyCycle, Atari()->llClock + 3000);
        EXPECT_EQ(Drain(), c.aAnswer);
        EXPECT_EQ(ReferenceChecksum(&c.aAnswer[2], 4), c.aAnswer[6]);
    }
}

TEST_F(SioTest, StatusWithoutADiskIsNotAnnounced) {
    std::vector<uint8_t> aImage = MakeAtr(128, 4);
    aImage[0] = 0;
    BootWithImage(aImage);
    ClearSerialSlots();
    SendFrame(0x31, 0x53, 0);
    EXPECT_EQ(m_sCaption, std::string(kAtariCaption) + "  [-]");
    EXPECT_EQ(Atari()->llSerialOutputDoneCycle, Atari()->llClock + 1500);
    EXPECT_EQ(Atari()->llSerialInputReadyCycle, kNoEvent);
}

TEST_F(SioTest, NoImageAtAllRefusesReads) {
    Boot(0, nullptr);
    ASSERT_EQ(Atari()->lDiskImageSize, 0u);
    SendFrame(0x31, 0x52, 1);
    EXPECT_EQ(Atari()->llSerialInputReadyCycle, Atari()->llClock + 3000);
    EXPECT_EQ(Drain(), std::vector<uint8_t>{0x4E});
}

struct RefusalCase {
    const char *pWhat;
    uint16_t usSectorSize;
    uint32_t lSectors;      // image length in sectors
    uint16_t usSector;      // sector asked for
    uint32_t lPretendSize;  // 0: the file's size; else lDiskImageSize forced to this
};

TEST_F(SioTest, RefusedReadsAnswerOneNakWithAnInputReadyEvent) {
    const RefusalCase aCases[] = {
        {"sector 0", 128, 720, 0, 0},
        {"first byte at the image size", 128, 3, 4, 0},
        {"far past the end", 256, 10, 11, 0},
        {"sector too large for the buffer", 1022, 5, 4, 0},
        {"sector size and number at their maximum", 65535, 3, 65535, 0},
        // Starts 816 bytes before the 16 MiB buffer ends, 1 000 bytes long.
        {"sector running past the image buffer", 1000, 5, 16776 + 4, kDiskImageBytes},
    };
    for (const RefusalCase &c : aCases) {
        SCOPED_TRACE(c.pWhat);
        BootWithImage(MakeAtr(c.usSectorSize, c.lSectors));
        if (c.lPretendSize) Atari()->lDiskImageSize = c.lPretendSize;
        ClearSerialSlots();
        SendFrame(0x31, 0x52, c.usSector);
        EXPECT_EQ(m_sCaption,
                  std::string(kAtariCaption) + "  [" + std::to_string(c.usSector) + "]");
        EXPECT_EQ(Atari()->llSerialOutputDoneCycle, Atari()->llClock + 1500);
        EXPECT_EQ(Atari()->llSerialInputReadyCycle, Atari()->llClock + 3000);
        EXPECT_EQ(Drain(), std::vector<uint8_t>{0x4E});
        EXPECT_EQ(Serin(), 0x4E);  // nothing pending: the last byte again
    }
}

TEST_F(SioTest, LastSectorInsideTheImageIsAnsweredTheOneAfterRefused) {
    BootWithImage(MakeAtr(128, 6));
    SendFrame(0x31, 0x52, 6);
    EXPECT_EQ(Drain(), SectorResponse(16 + 5 * 128, 128));
    SendFrame(0x31, 0x52, 7);
    EXPECT_EQ(Drain(), std::vector<uint8_t>{0x4E});
}

TEST_F(SioTest, ANewFrameReplacesAResponseBeingDelivered) {
    BootWithImage(MakeAtr(256, 10));
    SendFrame(0x31, 0x52, 4);
    EXPECT_EQ(Serin(), 0x41);
    EXPECT_EQ(Serin(), 0x43);
    EXPECT_EQ(Serin(), m_aImage[400]);
    SendFrame(0x31, 0x53, 0);
    EXPECT_EQ(Drain(), (std::vector<uint8_t>{0x41, 0x43, 0x30, 0x00, 0x01, 0x00, 0x31}));
    SendFrame(0x31, 0x52, 1);
    EXPECT_EQ(Drain(), SectorResponse(16, 128));
}

// A machine opened again in the same process finds the drive idle: neither
// half a command frame nor the rest of a response carries over from the last.
TEST_F(SioTest, ANewMachineStartsWithTheDriveIdle) {
    BootWithImage(MakeAtr(128, 10));
    SendFrame(0x31, 0x52, 1);
    EXPECT_EQ(Serin(), 0x41);
    Serout(0x31);
    Serout(0x52);

    BootWithImage(MakeAtr(128, 10, 0x55));
    const uint8_t cIdle = Memory()[kSERIN];
    EXPECT_EQ(Serin(), cIdle) << "a response of the last machine was still being delivered";
    EXPECT_EQ(Atari()->llSerialInputReadyCycle, kNoEvent);
    SendFrame(0x31, 0x53, 0);
    EXPECT_EQ(Drain(), (std::vector<uint8_t>{0x41, 0x43, 0x10, 0x00, 0x01, 0x00, 0x11}));
}

TEST_F(SioTest, ImageReloadedShorterByF11) {
    std::vector<uint8_t> aLong = MakeAtr(128, 20, 0);
    BootWithImage(aLong);
    SendFrame(0x31, 0x52, 10);
    EXPECT_EQ(Drain(), SectorResponse(16 + 9 * 128, 128));

    // "D1.ATR": 5 whole sectors and half of the sixth, other contents.
    std::vector<uint8_t> aShort = MakeAtr(128, 6, 0x5A);
    aShort.resize(aShort.size() - 64);
    korvex_test::WriteFile("D1.ATR", aShort);
    Key(SDLK_F11, true);
    Key(SDLK_F11, false);
    ASSERT_EQ(Atari()->lDiskImageSize, aShort.size());

    SendFrame(0x31, 0x52, 10);
    EXPECT_EQ(Drain(), std::vector<uint8_t>{0x4E}) << "sector past the new end";

    // Sector 1 comes from the new image; sector 6 starts inside it and ends
    // in bytes the old image left in the buffer.
    m_aImage = aShort;
    SendFrame(0x31, 0x52, 1);
    EXPECT_EQ(Drain(), SectorResponse(16, 128));
    std::vector<uint8_t> aMixed(aLong.begin(), aLong.begin() + 16 + 6 * 128);
    std::copy(aShort.begin(), aShort.end(), aMixed.begin());
    m_aImage = aMixed;
    SendFrame(0x31, 0x52, 6);
    EXPECT_EQ(Drain(), SectorResponse(16 + 5 * 128, 128));
}

// Any header and any frame: the answer is a whole sector or one NAK, and
// (under the sanitizers) every byte comes from inside the buffers.
TEST_F(SioTest, EveryHeaderAndSectorNumberStaysInsideTheBuffers) {
    const uint16_t aSizes[] = {0, 1, 127, 128, 129, 256, 1021, 1022, 4096, 65535};
    const uint16_t aSectors[] = {0, 1, 3, 4, 5, 255, 256, 4096, 65535};
    for (uint16_t usSize : aSizes) {
        BootWithImage(MakeAtr(usSize, 6));
        for (uint16_t usSector : aSectors) {
            SCOPED_TRACE("size " + std::to_string(usSize) + " sector " + std::to_string(usSector));
            SendFrame(0x31, 0x52, usSector);
            std::vector<uint8_t> aResponse = Drain();
            size_t lLength = usSector <= 3 ? 128 : usSize;
            size_t lStart = usSector <= 3 ? 16 + (usSector - 1) * 128u
                                          : 16 + 384 + size_t(usSector - 4) * usSize;
            bool bAnswered = usSector != 0 && lStart < m_aImage.size() && lLength + 3 <= 1024;
            if (!bAnswered) {
                EXPECT_EQ(aResponse, std::vector<uint8_t>{0x4E});
                continue;
            }
            ASSERT_EQ(aResponse.size(), lLength + 3);
            EXPECT_EQ(aResponse[0], 0x41);
            EXPECT_EQ(aResponse[1], 0x43);
            EXPECT_EQ(aResponse.back(), ReferenceChecksum(&aResponse[2], lLength));
        }
    }
}

// --- the full machine's writable drive ----------------------------------------

struct WriteCase {
    uint8_t cCommand;
    uint16_t usSectorSize;
    uint16_t usSector;
    size_t lOffset;
    size_t lLength;
};

// Command frame -> ACK; data frame -> output finished, then ACK, COMPLETE;
// the sector lands in the image.
TEST_F(SioTest, FullMachineWriteTakesTheDataFrameAndAnswersAckComplete) {
    const WriteCase aCases[] = {
        {0x57, 128, 1, 16, 128},
        {0x50, 128, 7, 16 + 6 * 128, 128},
        {0x57, 256, 3, 16 + 2 * 128, 128},
        {0x50, 256, 5, 16 + 384 + 256, 256},
    };
    for (const WriteCase &c : aCases) {
        SCOPED_TRACE("command " + std::to_string(c.cCommand) + " sector " +
                     std::to_string(c.usSector));
        BootWithImage(MakeAtr(c.usSectorSize, 10), kAtariFlagFullMachine);
        Sio_SetWriteProtected(Context(), false);
        ClearSerialSlots();
        SendFrame(0x31, c.cCommand, c.usSector);
        EXPECT_EQ(Atari()->llSerialOutputDoneCycle, Atari()->llClock + 1500);
        EXPECT_EQ(Atari()->llSerialInputReadyCycle, Atari()->llClock + 3000);
        EXPECT_EQ(m_sCaption,
                  std::string(kAtariCaptionFullMachine) + "  [" + std::to_string(c.usSector) + "]");
        EXPECT_EQ(Drain(), std::vector<uint8_t>{0x41});

        std::vector<uint8_t> aData(c.lLength);
        for (size_t i = 0; i < aData.size(); i++) aData[i] = uint8_t(i * 3 + 1);
        ClearSerialSlots();
        for (uint8_t cByte : aData) {
            Serout(cByte);
            ASSERT_EQ(Atari()->llSerialOutputDoneCycle, kNoEvent) << "data frame not complete";
        }
        Serout(ReferenceChecksum(aData.data(), aData.size()));
        EXPECT_EQ(Atari()->llSerialOutputDoneCycle, Atari()->llClock + 1500);
        EXPECT_EQ(Atari()->llSerialInputReadyCycle, Atari()->llClock + 3000);
        EXPECT_EQ(Drain(), (std::vector<uint8_t>{0x41, 0x43}));
        std::vector<uint8_t> aExpected = m_aImage;
        std::copy(aData.begin(), aData.end(), aExpected.begin() + long(c.lOffset));
        EXPECT_TRUE(std::equal(aExpected.begin(), aExpected.end(), Atari()->pDiskImage));

        m_aImage = aExpected;  // and the drive reads it back
        SendFrame(0x31, 0x52, c.usSector);
        EXPECT_EQ(Drain(), SectorResponse(c.lOffset, c.lLength));
    }
}

// A wrong data checksum: one NAK, nothing written; a protected disk takes
// the frame and answers ERROR, nothing written.
TEST_F(SioTest, FullMachineWriteRefusesABadDataFrameAndAProtectedDisk) {
    struct Case {
        const char *pWhat;
        bool bProtected;
        uint8_t cChecksumDelta;
        std::vector<uint8_t> aAnswer;
    };
    const Case aCases[] = {
        {"wrong checksum", false, 1, {0x4E}},
        {"write-protected", true, 0, {0x41, 0x45}},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pWhat);
        BootWithImage(MakeAtr(128, 10), kAtariFlagFullMachine);
        Sio_SetWriteProtected(Context(), c.bProtected);
        SendFrame(0x31, 0x57, 4);
        EXPECT_EQ(Drain(), std::vector<uint8_t>{0x41});
        const std::vector<uint8_t> aData(128, 0x77);
        for (uint8_t cByte : aData) Serout(cByte);
        Serout(uint8_t(ReferenceChecksum(aData.data(), aData.size()) + c.cChecksumDelta));
        EXPECT_EQ(Drain(), c.aAnswer);
        EXPECT_TRUE(std::equal(m_aImage.begin(), m_aImage.end(), Atari()->pDiskImage));
        SendFrame(0x31, 0x52, 4);  // the drive waits for frames again
        EXPECT_EQ(Drain(), SectorResponse(16 + 3 * 128, 128));
    }
}

// Sectors the image lacks are refused at the command frame: no data frame
// is awaited, the next five bytes are a frame again.
TEST_F(SioTest, FullMachineWriteOfAMissingSectorIsNaked) {
    const uint16_t aSectors[] = {0, 11, 65535};
    for (uint16_t usSector : aSectors) {
        SCOPED_TRACE("sector " + std::to_string(usSector));
        BootWithImage(MakeAtr(128, 10), kAtariFlagFullMachine);
        Sio_SetWriteProtected(Context(), false);
        SendFrame(0x31, 0x50, usSector);
        EXPECT_EQ(Drain(), std::vector<uint8_t>{0x4E});
        SendFrame(0x31, 0x52, 2);
        EXPECT_EQ(Drain(), SectorResponse(144, 128));
    }
    // A sector cut short by the file's end is no sector to write.
    std::vector<uint8_t> aShort = MakeAtr(128, 10);
    aShort.resize(aShort.size() - 1);
    BootWithImage(aShort, kAtariFlagFullMachine);
    Sio_SetWriteProtected(Context(), false);
    SendFrame(0x31, 0x50, 10);
    EXPECT_EQ(Drain(), std::vector<uint8_t>{0x4E});
}

// A computer that gives up on a data frame sends its next command frame with
// the command line low: the drive takes it as one.
TEST_F(SioTest, FullMachineCommandLineLowAbandonsADataFrame) {
    BootWithImage(MakeAtr(128, 10), kAtariFlagFullMachine);
    Sio_SetWriteProtected(Context(), false);
    SendFrame(0x31, 0x57, 4);
    EXPECT_EQ(Drain(), std::vector<uint8_t>{0x41});
    for (int i = 0; i < 10; i++) Serout(0x99);  // part of a data frame
    WriteShadow()[kPBCTL] = 0x34;
    SendFrame(0x31, 0x52, 4);
    WriteShadow()[kPBCTL] = 0x3C;
    EXPECT_EQ(Drain(), SectorResponse(16 + 3 * 128, 128));
    EXPECT_TRUE(std::equal(m_aImage.begin(), m_aImage.end(), Atari()->pDiskImage));
}

TEST_F(SioTest, FullMachineStatusReportsDensityAndWriteProtection) {
    struct Case {
        uint16_t usSectorSize;
        bool bProtected;
        std::vector<uint8_t> aStatus;
    };
    const Case aCases[] = {
        {128, false, {0x10, 0xFF, 0x01, 0x00}},
        {128, true, {0x18, 0xBF, 0x01, 0x00}},
        {256, false, {0x30, 0xFF, 0x01, 0x00}},
        {256, true, {0x38, 0xBF, 0x01, 0x00}},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE("size " + std::to_string(c.usSectorSize) + (c.bProtected ? " protected" : ""));
        BootWithImage(MakeAtr(c.usSectorSize, 10), kAtariFlagFullMachine);
        Sio_SetWriteProtected(Context(), c.bProtected);
        SendFrame(0x31, 0x53, 0);
        std::vector<uint8_t> aExpected = {0x41, 0x43};
        aExpected.insert(aExpected.end(), c.aStatus.begin(), c.aStatus.end());
        aExpected.push_back(ReferenceChecksum(c.aStatus.data(), 4));
        EXPECT_EQ(Drain(), aExpected);
    }
}

// Format: ACK, COMPLETE (ERROR when protected), one sector of $FF (the
// empty bad-sector list), its checksum; the sectors emptied unless protected.
TEST_F(SioTest, FullMachineFormatEmptiesTheImageAndSendsTheBadSectorList) {
    struct Case {
        uint16_t usSectorSize;
        bool bProtected;
        size_t lList;
    };
    const Case aCases[] = {{128, false, 128}, {256, false, 256}, {128, true, 128}};
    for (const Case &c : aCases) {
        SCOPED_TRACE("size " + std::to_string(c.usSectorSize) + (c.bProtected ? " protected" : ""));
        BootWithImage(MakeAtr(c.usSectorSize, 10), kAtariFlagFullMachine);
        Sio_SetWriteProtected(Context(), c.bProtected);
        ClearSerialSlots();
        SendFrame(0x31, 0x21, 0);
        EXPECT_EQ(Atari()->llSerialInputReadyCycle, Atari()->llClock + 3000);
        std::vector<uint8_t> aExpected = {0x41, uint8_t(c.bProtected ? 0x45 : 0x43)};
        aExpected.insert(aExpected.end(), c.lList, 0xFF);
        aExpected.push_back(ReferenceChecksum(&aExpected[2], c.lList));
        EXPECT_EQ(Drain(), aExpected);
        std::vector<uint8_t> aImage = m_aImage;
        if (!c.bProtected) {
            for (size_t i = 16; i < aImage.size(); i++) aImage[i] = 0;
        }
        EXPECT_TRUE(std::equal(aImage.begin(), aImage.end(), Atari()->pDiskImage));
    }
}

// A sector read the way the machine's OS does it: the frame sent byte by
// byte from the output-needed interrupt, the response taken byte by byte
// from the input-ready interrupt, all through the IRQ vector.
TEST_F(SioTest, InterruptDrivenSectorReadByA6502Program) {
    // $C000 start: enable IRQs $38, send the first frame byte, CLI, loop.
    // $C018 irq:  dispatch on IRQST bits 5 (input: SERIN -> $0600,X), 4
    //             (output needed: next frame byte while X < 5), 3 (output
    //             done: count in $82); acknowledge by clearing the bit in
    //             IRQEN and enabling it again.
    SetCode(0xC000, {
                        0xA9, 0x38, 0x8D, 0x0E, 0xD2,              // LDA #$38 / STA IRQEN
                        0xAD, 0x13, 0xC0, 0x8D, 0x0D, 0xD2,        // LDA frame / STA SEROUT
                        0xA9, 0x01, 0x85, 0x80,                    // LDA #1 / STA $80 (frame index)
                        0x58,                                      // CLI
                        0x4C, 0x10, 0xC0,                          // loop: JMP loop
                        0x31, 0x52, 0x01, 0x00, 0x84,              // frame: device 1, read sector 1
                        0x48, 0x8A, 0x48,                          // irq: PHA / TXA / PHA
                        0xAD, 0x0E, 0xD2, 0x29, 0x20, 0xF0, 0x11,  // IRQST & $20 -> input
                        0xAD, 0x0E, 0xD2, 0x29, 0x10, 0xF0, 0x21,  // IRQST & $10 -> outneed
                        0xAD, 0x0E, 0xD2, 0x29, 0x08, 0xF0, 0x35,  // IRQST & $08 -> outdone
                        0x4C, 0x71, 0xC0,                          // JMP exit
                        0xA9, 0x18, 0x8D, 0x0E, 0xD2,              // input: LDA #$18 / STA IRQEN
                        0xA9, 0x38, 0x8D, 0x0E, 0xD2,              //   LDA #$38 / STA IRQEN
                        0xA6, 0x81, 0xAD, 0x0D, 0xD2,              //   LDX $81 / LDA SERIN
                        0x9D, 0x00, 0x06, 0xE6, 0x81,              //   STA $0600,X / INC $81
                        0x4C, 0x71, 0xC0,                          //   JMP exit
                        0xA9, 0x28, 0x8D, 0x0E, 0xD2,              // outneed: LDA #$28 / STA IRQEN
                        0xA9, 0x38, 0x8D, 0x0E, 0xD2,              //   LDA #$38 / STA IRQEN
                        0xA6, 0x80, 0xE0, 0x05, 0xB0, 0x17,        //   LDX $80 / CPX #5 / BCS exit
                        0xBD, 0x13, 0xC0, 0x8D, 0x0D, 0xD2,        //   LDA frame,X / STA SEROUT
                        0xE6, 0x80, 0x4C, 0x71, 0xC0,              //   INC $80 / JMP exit
                        0xA9, 0x30, 0x8D, 0x0E, 0xD2,              // outdone: LDA #$30 / STA IRQEN
                        0xA9, 0x38, 0x8D, 0x0E, 0xD2,              //   LDA #$38 / STA IRQEN
                        0xE6, 0x82,                                //   INC $82
                        0x68, 0xAA, 0x68, 0x40,                    // exit: PLA / TAX / PLA / RTI
                    });
    SetVectors(korvex_test::kDefaultNmiHandler, 0xC000, 0xC018);
    m_aImage = MakeAtr(128, 720);
    korvex_test::WriteFile("disk.atr", m_aImage);
    Boot(0, "disk.atr");

    // 5 frame bytes at 900 cycles, 3 000 to the answer, 131 bytes at 900.
    RunCycles(5 * 900 + 3000 + 131 * 900 + 5000);

    EXPECT_EQ(Memory()[0x80], 5) << "frame bytes sent";
    EXPECT_EQ(Memory()[0x82], 1) << "output-finished interrupts";
    ASSERT_EQ(Memory()[0x81], 131) << "response bytes received";
    std::vector<uint8_t> aReceived(Memory() + 0x600, Memory() + 0x600 + 131);
    EXPECT_EQ(aReceived, SectorResponse(16, 128));
    EXPECT_EQ(m_sCaption, std::string(kAtariCaption) + "  [1]");
}

}  // namespace

// The full machine's bus: each drive answers its own device with its own
// image and caption; a drive that was not given, and any other device, does
// not answer (the OS times out), though the frame still goes out.
TEST_F(SioTest, FullMachineBusAnswersEachDriveByItsDevice) {
    BootWithImage(MakeAtr(128, 10), kAtariFlagFullMachine);
    const std::vector<uint8_t> aDrive2 = MakeAtr(256, 10, 0x5A);
    AtariBusDrive &drive2 = Atari()->pBus->aDrives[0];
    memcpy(drive2.pImage, aDrive2.data(), aDrive2.size());
    drive2.lImageSize = uint32_t(aDrive2.size());
    drive2.bPresent = true;

    SendFrame(0x32, 0x52, 4);
    EXPECT_EQ(m_sCaption, std::string(kAtariCaptionFullMachine) + "  [D2: 4]");
    std::vector<uint8_t> aDrive1 = m_aImage;
    m_aImage = aDrive2;
    EXPECT_EQ(Drain(), SectorResponse(16 + 384, 256));
    m_aImage = aDrive1;
    SendFrame(0x31, 0x52, 4);
    EXPECT_EQ(m_sCaption, std::string(kAtariCaptionFullMachine) + "  [4]");
    EXPECT_EQ(Drain(), SectorResponse(16 + 384, 128));

    for (uint8_t cDevice : {0x33, 0x34, 0x35, 0x40, 0x50}) {
        SCOPED_TRACE("device " + std::to_string(cDevice));
        ClearSerialSlots();
        SendFrame(cDevice, 0x53, 0);
        EXPECT_EQ(Atari()->llSerialOutputDoneCycle, Atari()->llClock + 1500);
        EXPECT_EQ(Atari()->llSerialInputReadyCycle, kNoEvent) << "an absent device answered";
    }
}

// Sends lLength data bytes and their checksum after a command's ACK.
std::vector<uint8_t> DataFrame(const std::vector<uint8_t> &aData) {
    std::vector<uint8_t> a = aData;
    a.push_back(ReferenceChecksum(aData.data(), aData.size()));
    return a;
}

// The configuration block read back for each standard density, and one
// written: accepted when it describes a disk the drive can make (the next
// format gives the image that density), refused with ERROR otherwise.
TEST_F(SioTest, FullMachineConfigurationBlockReadAndWritten) {
    struct Case {
        uint16_t usSectorSize;
        uint32_t lSectors;
        std::vector<uint8_t> aBlock;
    };
    const Case aCases[] = {
        {128, 720, {40, 1, 0, 18, 0, 0, 0, 128, 0xFF, 0, 0, 0}},
        {128, 1040, {40, 1, 0, 26, 0, 4, 0, 128, 0xFF, 0, 0, 0}},
        {256, 720, {40, 1, 0, 18, 0, 4, 1, 0, 0xFF, 0, 0, 0}},
        {256, 1440, {40, 1, 0, 18, 1, 4, 1, 0, 0xFF, 0, 0, 0}},
        {128, 10, {1, 1, 0, 10, 0, 0, 0, 128, 0xFF, 0, 0, 0}},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(std::to_string(c.lSectors) + " x " + std::to_string(c.usSectorSize));
        BootWithImage(MakeAtr(c.usSectorSize, c.lSectors), kAtariFlagFullMachine);
        SendFrame(0x31, 0x4E, 0);
        std::vector<uint8_t> aExpected = {0x41, 0x43};
        const std::vector<uint8_t> aFrame = DataFrame(c.aBlock);
        aExpected.insert(aExpected.end(), aFrame.begin(), aFrame.end());
        EXPECT_EQ(Drain(), aExpected);
    }

    // A single-density disk set to double density, then formatted.
    BootWithImage(MakeAtr(128, 720), kAtariFlagFullMachine);
    Sio_SetWriteProtected(Context(), false);
    const std::vector<uint8_t> aDouble = {40, 1, 0, 18, 0, 4, 1, 0, 0xFF, 0, 0, 0};
    SendFrame(0x31, 0x4F, 0);
    EXPECT_EQ(Drain(), std::vector<uint8_t>{0x41});
    for (uint8_t c : DataFrame(aDouble)) Serout(c);
    EXPECT_EQ(Drain(), (std::vector<uint8_t>{0x41, 0x43}));
    SendFrame(0x31, 0x4E, 0);
    EXPECT_EQ(Drain().at(2 + 7), 0) << "the block read back is the one set (256 bytes)";
    SendFrame(0x31, 0x21, 0);
    EXPECT_EQ(Drain().size(), 2u + 256 + 1) << "a double-density format's bad-sector list";
    EXPECT_EQ(Atari()->lDiskImageSize, 16u + 384 + 717 * 256);
    EXPECT_EQ(Atari()->pDiskImage[4], 0);
    EXPECT_EQ(Atari()->pDiskImage[5], 1);
    SendFrame(0x31, 0x53, 0);
    EXPECT_EQ(Drain().at(2) & 0x20, 0x20) << "the status says double density";

    // $22 formats enhanced density; the status says so.
    SendFrame(0x31, 0x22, 0);
    EXPECT_EQ(Drain().size(), 2u + 128 + 1);
    EXPECT_EQ(Atari()->lDiskImageSize, 16u + 1040 * 128);
    SendFrame(0x31, 0x53, 0);
    EXPECT_EQ(Drain().at(2) & 0xA0, 0x80);

    // Blocks no drive can make: 512-byte sectors, no sectors, more than a
    // command frame can number.
    const std::vector<uint8_t> aRefused[] = {
        {40, 1, 0, 18, 0, 4, 2, 0, 0xFF, 0, 0, 0},
        {0, 1, 0, 18, 0, 4, 1, 0, 0xFF, 0, 0, 0},
        {255, 1, 1, 0, 1, 4, 1, 0, 0xFF, 0, 0, 0},
    };
    for (const std::vector<uint8_t> &aBlock : aRefused) {
        SendFrame(0x31, 0x4F, 0);
        EXPECT_EQ(Drain(), std::vector<uint8_t>{0x41});
        for (uint8_t c : DataFrame(aBlock)) Serout(c);
        EXPECT_EQ(Drain(), (std::vector<uint8_t>{0x41, 0x45}));
    }
}

std::vector<uint8_t> m_aPrinted;

bool RecordRecord(_6502_Context *, const uint8_t *pRecord, uint32_t lBytes) {
    m_aPrinted.assign(pRecord, pRecord + lBytes);
    return true;
}

// The printer: status answers four bytes; a write takes a record of the
// length its aux1 gives and hands it on whole.
TEST_F(SioTest, FullMachinePrinterAnswersStatusAndTakesRecords) {
    BootWithImage(MakeAtr(128, 10), kAtariFlagFullMachine);
    AtariPrinter *pNotNull = reinterpret_cast<AtariPrinter *>(Atari());  // only tested for null
    Atari()->pBus->pPrinter = pNotNull;
    Atari()->pBus->pPrint = RecordRecord;
    SendFrame(0x40, 0x53, 0);
    EXPECT_EQ(Drain(), (std::vector<uint8_t>{0x41, 0x43, 0, 0, 30, 0, 30}));
    for (auto [cMode, lBytes] : {std::pair<uint8_t, size_t>{'N', 40}, {'D', 20}, {'S', 29}}) {
        SCOPED_TRACE(std::string(1, char(cMode)));
        m_aPrinted.clear();
        SendFrame(0x40, 0x57, cMode);
        EXPECT_EQ(Drain(), std::vector<uint8_t>{0x41});
        std::vector<uint8_t> aRecord(lBytes, ' ');
        aRecord[0] = 'A';
        aRecord[1] = 0x9B;
        for (uint8_t c : DataFrame(aRecord)) Serout(c);
        EXPECT_EQ(Drain(), (std::vector<uint8_t>{0x41, 0x43}));
        EXPECT_EQ(m_aPrinted, aRecord);
    }
    Atari()->pBus->pPrinter = nullptr;
}
