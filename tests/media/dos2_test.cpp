// The DOS 2 file system library: blank images, whole files and their sector
// chains checked byte by byte against the format, the errors of a full disk
// or directory and a locked file, name parsing, the listing, and the damage
// that Dos2_Check must find.
#include "media/dos2.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/machine_fixture.h"

namespace {

using korvex_test::Series;

// Reads the format straight from the bytes, independent of the library.
struct Raw {
    // A reference, not a copy: the library writes through an attached image into this same vector,
    // so a Raw made once shows each later change. It must not outlive the vector.
    std::vector<uint8_t> &a;
    // Sectors count from 1 and follow a 16-byte header, so sector 360 starts at byte 16 + 359 *
    // 128 = 45968. Nothing checks the range: sector 0 or one past the end gives a pointer outside
    // the vector, so callers test a link before they follow it.
    uint8_t *Sector(uint32_t s) { return &a[16 + (s - 1) * 128]; }
    uint32_t Word(uint32_t s, uint32_t o) { return Sector(s)[o] | Sector(s)[o + 1] << 8; }
    // A set bit means free, the highest bit of a byte standing for the lowest sector. Sector 360
    // is bit $80 of byte 10 + 45 in the VTOC. From 720 up the bits come from sector 1024, whose
    // byte 0 starts at sector 48; as 48 is a multiple of 8, the same mask serves both. Sector 1023
    // is the last with a bit, in byte 121, right before the count at 122.
    bool Free(uint32_t s) {
        if (s < 720) return Sector(360)[10 + s / 8] & (0x80 >> (s % 8));
        return Sector(1024)[(s - 48) / 8] & (0x80 >> (s % 8));
    }
    // Eight entries of 16 bytes fill a sector, so the 64 entries take sectors 361-368; entry 9,
    // for one, is at byte 16 of sector 362.
    uint8_t *Entry(uint32_t i) { return Sector(361 + i / 8) + (i % 8) * 16; }
};

// Parses with wildcards allowed, so the same helper gives file names for writing and patterns for
// listing and matching. A text that does not parse fails the test, but the caller still goes on
// with whatever is in the name.
Dos2Name Name(const char *p) {
    Dos2Name name;
    size_t lUsed;
    EXPECT_EQ(Dos2_ParseName(reinterpret_cast<const uint8_t *>(p), strlen(p), true, &name, &lUsed),
              kDos2Ok)
        << p;
    return name;
}

TEST(Dos2Test, BlankImagesHaveTheFormatsVtocs) {
    struct Case {
        uint32_t lSectors, lTotal, lVtocFree, lVtoc2Free;
    };
    // The bitmap of 720 sectors starts with 0, which does not exist: 720 less sectors 0-3 and the
    // nine of 360-368 leaves 707. The larger disk adds 721-1023, another 303, for 1010 in all. The
    // two free counts are kept apart, 707 in sector 360 and 303 in sector 1024.
    for (const Case &c : {Case{720, 707, 707, 0}, Case{1040, 1010, 707, 303}}) {
        std::vector<uint8_t> a = Dos2_BlankImage(c.lSectors);
        ASSERT_EQ(a.size(), 16 + c.lSectors * 128u);
        EXPECT_EQ(a[0], 0x96);
        EXPECT_EQ(a[1], 0x02);
        // The header gives the size in units of 16 bytes, eight to a sector: 720 sectors are 5760,
        // or $1680. Its third byte is at offset 6, after the sector size.
        EXPECT_EQ(a[2] | a[3] << 8 | a[6] << 16, int(c.lSectors * 8));  // paragraphs
        EXPECT_EQ(a[4] | a[5] << 8, 128);
        Raw raw{a};
        EXPECT_EQ(raw.Sector(360)[0], 2);
        EXPECT_EQ(raw.Word(360, 1), c.lTotal);
        EXPECT_EQ(raw.Word(360, 3), c.lVtocFree);
        uint32_t lFreeBits = 0;
        // Starts at 0 because that bit must be clear too, or an allocator could hand out a sector
        // that does not exist. On the larger disk the bits end at 1023, so sectors 1024-1040 have
        // none to test.
        for (uint32_t s = 0; s < (c.lSectors == 720 ? 720u : 1024u); s++) {
            const bool bReserved = s <= 3 || (s >= 360 && s <= 368) || s == 720;
            EXPECT_EQ(raw.Free(s), !bReserved) << s;
            lFreeBits += raw.Free(s);
        }
        EXPECT_EQ(lFreeBits, c.lTotal);
        if (c.lSectors == 1040) {
            EXPECT_EQ(raw.Word(1024, 122), c.lVtoc2Free);
            // bytes 0-83 repeat the VTOC's bits of sectors 48-719
            EXPECT_EQ(memcmp(raw.Sector(1024), raw.Sector(360) + 16, 84), 0);
        }
        // An empty directory is all zeros; the first entry with zero flags is where the directory
        // ends.
        for (uint32_t s = 361; s <= 368; s++)
            for (int i = 0; i < 128; i++) ASSERT_EQ(raw.Sector(s)[i], 0);
        Dos2Image image;
        ASSERT_TRUE(Dos2_Attach(a.data(), a.size(), &image));
        EXPECT_EQ(Dos2_Check(image), "");
        EXPECT_EQ(Dos2_FreeSectors(image), c.lTotal);
        EXPECT_EQ(
            Dos2_Listing(image, Name("*.*")),
            std::vector<std::string>{c.lTotal == 707 ? "707 FREE SECTORS" : "1010 FREE SECTORS"});
    }
}

TEST(Dos2Test, AttachRefusesOtherGeometries) {
    std::vector<uint8_t> a = Dos2_BlankImage(720);
    Dos2Image image;
    EXPECT_FALSE(Dos2_Attach(a.data(), a.size() - 1, &image));  // last sector cut short
    a[4] = 0;
    a[5] = 1;  // 256-byte sectors
    EXPECT_FALSE(Dos2_Attach(a.data(), a.size(), &image));
    // Starts again from a good header, since the 256-byte size set above would be refused whatever
    // the sector count says.
    a = Dos2_BlankImage(720);
    a[2] = 0x40;  // 712 sectors
    a[3] = 0x16;
    EXPECT_FALSE(Dos2_Attach(a.data(), a.size(), &image));
    a[0] = 0;
    EXPECT_FALSE(Dos2_Attach(a.data(), a.size(), &image));
}

// Files of 0, 1, 124, 125 (one full sector), 250 (two), 251 and 10 000
// bytes: every sector's link bytes, the counts, the entry.
TEST(Dos2Test, WholeFilesRoundTripThroughTheirChains) {
    for (uint32_t lSectors : {720u, 1040u}) {
        for (size_t lBytes : {0, 1, 124, 125, 250, 251, 10000}) {
            std::vector<uint8_t> a = Dos2_BlankImage(lSectors);
            Dos2Image image;
            ASSERT_TRUE(Dos2_Attach(a.data(), a.size(), &image));
            const std::vector<uint8_t> aData = Series(lBytes, 13, uint8_t(lBytes));
            const uint8_t aOther[3] = {1, 2, 3};
            // Written first so that DATA.BIN gets entry 1. Its file number is then 1 and not 0,
            // and a writer that left the number out of the link bytes would be caught.
            ASSERT_EQ(Dos2_WriteFile(image, Name("OTHER"), aOther, 3), kDos2Ok);
            ASSERT_EQ(Dos2_WriteFile(image, Name("DATA.BIN"), aData.data(), lBytes), kDos2Ok);
            // Rounds up to sectors of 125 data bytes: 250 bytes give 374 / 125 = 2, and 251 give
            // 375 / 125 = 3. An empty file is the exception, since it still owns one sector with a
            // byte count of 0.
            const size_t lNeeded = lBytes == 0 ? 1 : (lBytes + 124) / 125;
            Raw raw{a};
            const uint8_t *pEntry = raw.Entry(1);
            EXPECT_EQ(pEntry[0], 0x42);
            EXPECT_EQ(pEntry[1] | pEntry[2] << 8, int(lNeeded));
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(pEntry + 5), 11), "DATA    BIN");
            // Follows the chain by hand from the entry's first sector, gathering the data on the
            // way, so that a matching mistake in the library's writer and reader cannot hide.
            uint32_t s = pEntry[3] | pEntry[4] << 8;
            std::vector<uint8_t> aBack;
            for (size_t n = 0; n < lNeeded; n++) {
                // Must come before the sector is read, as a wild link would take the pointer out
                // of the vector. The upper bound holds on both densities because sectors below 720
                // are used first and these files are small.
                ASSERT_TRUE(s >= 4 && s <= 719) << s;
                EXPECT_FALSE(raw.Free(s));
                const uint8_t *p = raw.Sector(s);
                EXPECT_EQ(p[125] >> 2, 1) << "file number";
                const bool bLast = n + 1 == lNeeded;
                // Full sectors hold 125 bytes and the last one the rest: for 251 bytes the counts
                // are 125, 125 and 1.
                EXPECT_EQ(p[127], bLast ? lBytes - 125 * n : 125);
                aBack.insert(aBack.end(), p, p + p[127]);
                // The link has ten bits, the upper two sharing byte 125 with the file number, so
                // it can reach sector 1023 at most. Zero ends the chain, and only the last sector
                // may have it.
                s = (p[125] & 3) << 8 | p[126];
                EXPECT_EQ(s == 0, bLast);
            }
            EXPECT_EQ(aBack, aData);
            // OTHER takes one sector. The count in sector 360 covers only the sectors below 720,
            // so the sum is the same on both densities.
            EXPECT_EQ(raw.Word(360, 3), 707 - 1 - lNeeded);
            EXPECT_EQ(Dos2_Check(image), "") << lBytes;
            std::vector<uint8_t> aRead;
            EXPECT_EQ(Dos2_ReadFile(image, 1, &aRead), kDos2Ok);
            EXPECT_EQ(aRead, aData);
            // replaced by a shorter file, the sectors are given back
            ASSERT_EQ(Dos2_WriteFile(image, Name("DATA.BIN"), aOther, 1), kDos2Ok);
            // One sector for OTHER and one for the new single byte; any sector of the old chain
            // that was not released would make this too low.
            EXPECT_EQ(Dos2_FreeSectors(image), (lSectors == 720 ? 707u : 1010u) - 2);
            EXPECT_EQ(Dos2_Check(image), "");
            Dos2_Delete(image, uint32_t(Dos2_Find(image, Name("DATA.BIN"))));
            EXPECT_EQ(Dos2_Find(image, Name("DATA.BIN")), -1);
            EXPECT_EQ(Dos2_FreeSectors(image), (lSectors == 720 ? 707u : 1010u) - 1);
        }
    }
}

// On an enhanced disk a file runs on past sector 719 into 721-1023.
TEST(Dos2Test, EnhancedFilesUseTheSectorsAbove720) {
    std::vector<uint8_t> a = Dos2_BlankImage(1040);
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(a.data(), a.size(), &image));
    // 800 sectors of data: 707 fill all that is free below 720, and the other 93 go to 721-813.
    // That empties the first count, leaves 303 - 93 = 210 in the second, and makes 814 the first
    // free sector.
    const std::vector<uint8_t> aData = Series(800 * 125, 13, 7);
    ASSERT_EQ(Dos2_WriteFile(image, Name("BIG"), aData.data(), aData.size()), kDos2Ok);
    Raw raw{a};
    EXPECT_EQ(raw.Word(360, 3), 0);
    EXPECT_EQ(raw.Word(1024, 122), 303 - 93);
    EXPECT_FALSE(raw.Free(721));
    EXPECT_TRUE(raw.Free(721 + 93));
    EXPECT_FALSE(raw.Free(720));
    EXPECT_EQ(Dos2_Check(image), "");
    std::vector<uint8_t> aRead;
    EXPECT_EQ(Dos2_ReadFile(image, 0, &aRead), kDos2Ok);
    EXPECT_EQ(aRead, aData);
    std::vector<uint32_t> aChain;
    ASSERT_EQ(Dos2_Chain(image, 0, &aChain), kDos2Ok);
    // The chain must step over the VTOC, the directory and sector 720, which are reserved although
    // they lie between usable sectors.
    for (uint32_t s : aChain) EXPECT_TRUE(s != 720 && (s < 360 || s > 368)) << s;
}

TEST(Dos2Test, FullDiskFullDirectoryAndLockedFileLeaveTheImageAlone) {
    std::vector<uint8_t> a = Dos2_BlankImage(720);
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(a.data(), a.size(), &image));
    // One byte more than 707 sectors hold, so the file needs 708 on a disk that has 707.
    const std::vector<uint8_t> aBig = Series(707 * 125 + 1, 13, 1);
    std::vector<uint8_t> aBefore = a;
    EXPECT_EQ(Dos2_WriteFile(image, Name("BIG"), aBig.data(), aBig.size()), kDos2DiskFull);
    // Compares every byte of the image: a write that does not fit has to be refused before the
    // first sector, bit or entry changes.
    EXPECT_EQ(a, aBefore);
    EXPECT_EQ(Dos2_WriteFile(image, Name("BIG"), aBig.data(), 707 * 125), kDos2Ok);
    EXPECT_EQ(Dos2_FreeSectors(image), 0u);
    // Even an empty file needs a sector, so with none free it is refused as well.
    EXPECT_EQ(Dos2_WriteFile(image, Name("MORE"), aBig.data(), 0), kDos2DiskFull);
    // replacing the one file may use its own sectors
    EXPECT_EQ(Dos2_WriteFile(image, Name("BIG"), aBig.data(), 700 * 125), kDos2Ok);
    EXPECT_EQ(Dos2_Check(image), "");

    a = Dos2_BlankImage(720);
    // The assignment gives the vector other storage, so the image has to be attached again; the
    // old one would still point at the bytes it had before.
    ASSERT_TRUE(Dos2_Attach(a.data(), a.size(), &image));
    // Fills all 64 entries with files of one sector each. Hundreds of sectors stay free, so the
    // error that follows can only come from the directory.
    for (int i = 0; i < 64; i++) {
        char aName[8];
        snprintf(aName, sizeof aName, "F%d", i);
        ASSERT_EQ(Dos2_WriteFile(image, Name(aName), aBig.data(), 10), kDos2Ok) << i;
    }
    aBefore = a;
    EXPECT_EQ(Dos2_WriteFile(image, Name("ONEMORE"), aBig.data(), 10), kDos2DirectoryFull);
    EXPECT_EQ(a, aBefore);
    EXPECT_EQ(Dos2_WriteFile(image, Name("F7"), aBig.data(), 20), kDos2Ok);  // a replacement fits
    // Sets the lock bit straight in the entry, which lies inside the image. The copy for
    // comparison is therefore taken again afterwards, or the lock itself would count as a change.
    Dos2_Entry(image, uint32_t(Dos2_Find(image, Name("F9"))))[0] |= kDos2FlagLocked;
    aBefore = a;
    EXPECT_EQ(Dos2_WriteFile(image, Name("F9"), aBig.data(), 20), kDos2Locked);
    EXPECT_EQ(a, aBefore);
    EXPECT_EQ(Dos2_Check(image), "");
}

TEST(Dos2Test, NamesAndPatterns) {
    struct Case {
        const char *pText;
        bool bWildcards;
        const char *pName;  // null: refused with 165
    };
    const Case aCases[] = {
        {"A", false, "A          "},
        {"SCORE.DAT", false, "SCORE   DAT"},
        {"ABCDEFGH.XYZ", false, "ABCDEFGHXYZ"},
        {"X1.\x9B", false, "X1         "},
        {"TEST.BAS  \x9B", false, "TEST    BAS"},
        {"*.*", true, "???????????"},
        {"A*.B?S", true, "A???????B?S"},
        {"???.COM", true, "???     COM"},
        {"*", true, "????????   "},
        {"*.*", false, nullptr},
        {"ABCDEFGHI", false, nullptr},
        {"A.BCDE", false, nullptr},
        {"1ABC", false, nullptr},
        {"score.dat", false, nullptr},
        {"A/B", false, nullptr},
        {"..", false, nullptr},
        {"", false, nullptr},
        {".X", false, nullptr},
        {"A B", false, nullptr},
        {"A*B", true, nullptr},
        {"A.B.C", false, nullptr},
    };
    for (const Case &c : aCases) {
        Dos2Name name;
        size_t lUsed;
        const uint8_t cStatus = Dos2_ParseName(reinterpret_cast<const uint8_t *>(c.pText),
                                               strlen(c.pText), c.bWildcards, &name, &lUsed);
        if (c.pName) {
            EXPECT_EQ(cStatus, kDos2Ok) << c.pText;
            // The name has no terminating zero, so its length is given.
            EXPECT_EQ(std::string(name.aName, 11), c.pName) << c.pText;
        } else {
            EXPECT_EQ(cStatus, kDos2BadName) << c.pText;
        }
    }
    // a host folder's rule: '_' and digits anywhere, nothing else more
    const struct {
        const char *pText;
        bool bDos2, bFolder;  // taken by each rule
    } aRules[] = {
        {"EN_US.DIC", false, true}, {"_", false, true},        {"1ABC", false, true},
        {"A.B_", false, true},      {"SCORE.DAT", true, true}, {"A-B", false, false},
        {"A_B/C", false, false},    {"_.._", false, false},    {"ABCDEFG_H", false, false},
    };
    for (const auto &c : aRules) {
        // Tries each text under both rules. The length limits hold for either one: "ABCDEFG_H" has
        // nine characters and is refused even where '_' is allowed.
        for (const Dos2NameRule eRule : {kDos2NameRule, kFolderNameRule}) {
            Dos2Name name;
            size_t lUsed;
            const bool bTaken =
                Dos2_ParseName(reinterpret_cast<const uint8_t *>(c.pText), strlen(c.pText), false,
                               &name, &lUsed, eRule) == kDos2Ok;
            EXPECT_EQ(bTaken, eRule == kDos2NameRule ? c.bDos2 : c.bFolder)
                << c.pText << " rule " << int(eRule);
        }
    }
    // a comma ends the first name of a rename
    Dos2Name name;
    size_t lUsed = 0;
    const uint8_t aRename[] = "OLD.TXT,NEW.TXT";
    EXPECT_EQ(Dos2_ParseName(aRename, sizeof aRename - 1, true, &name, &lUsed), kDos2Ok);
    // The count stops at the comma without including it, so the second name starts at lUsed + 1.
    EXPECT_EQ(lUsed, 7u);
    // A name as a directory entry holds it: 11 characters, no dot.
    const uint8_t aOld[] = "REPORT  TXT";
    EXPECT_EQ(std::string(Dos2_RenamedName(Name("*.BAK"), aOld).aName, 11), "REPORT  BAK");
    EXPECT_TRUE(Dos2_Matches(Name("R?P*.T*"), aOld));
    EXPECT_FALSE(Dos2_Matches(Name("R?P*.B*"), aOld));
    EXPECT_EQ(Dos2_NameText(aOld), "REPORT.TXT");
}

TEST(Dos2Test, ListingShowsLockMarkNameAndCount) {
    std::vector<uint8_t> a = Dos2_BlankImage(720);
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(a.data(), a.size(), &image));
    // 37 full sectors, and one for GAME: 707 - 38 = 669 free.
    const std::vector<uint8_t> aData = Series(37 * 125, 13, 1);
    ASSERT_EQ(Dos2_WriteFile(image, Name("DOS.SYS"), aData.data(), aData.size()), kDos2Ok);
    ASSERT_EQ(Dos2_WriteFile(image, Name("GAME"), aData.data(), 1), kDos2Ok);
    Dos2_Entry(image, 0)[0] |= kDos2FlagLocked;
    EXPECT_EQ(
        Dos2_Listing(image, Name("*.*")),
        (std::vector<std::string>{"* DOS     SYS 037", "  GAME        001", "669 FREE SECTORS"}));
    // The pattern chooses the file lines only; the last line still counts the whole disk.
    EXPECT_EQ(Dos2_Listing(image, Name("G*")),
              (std::vector<std::string>{"  GAME        001", "669 FREE SECTORS"}));
    // Padded to at least three digits; a count of four digits, such as 1010, is shown in full.
    EXPECT_EQ(Dos2_FreeLine(24), "024 FREE SECTORS");
}

// Each kind of damage is found; the sound image before it passes.
TEST(Dos2Test, CheckFindsDamage) {
    struct Case {
        const char *pWhat;
        // A std::function, because some of the lambdas capture the two helpers below and others
        // capture nothing, and one table has to hold both kinds.
        std::function<void(Raw &)> fnDamage;
    };
    auto First = [](Raw &r, uint32_t i) { return uint32_t(r.Entry(i)[3] | r.Entry(i)[4] << 8); };
    // Changes the link and keeps the file number in the upper six bits, so that a bad link is the
    // only damage. Sector 361 is stored as 1 and $69.
    auto SetNext = [](Raw &r, uint32_t s, uint32_t lNext) {
        r.Sector(s)[125] = uint8_t((r.Sector(s)[125] & 0xFC) | (lNext >> 8));
        r.Sector(s)[126] = uint8_t(lNext);
    };
    // Each entry works on the same disk: ONE has four sectors, 4-7, and TWO has one, 8. 702
    // sectors are free, $2BE, so a step of one in the low byte of the count needs no carry.
    const Case aCases[] = {
        {"not DOS 2", [](Raw &r) { r.Sector(360)[0] = 0; }},
        {"usable count", [](Raw &r) { r.Sector(360)[1]++; }},
        {"free count", [](Raw &r) { r.Sector(360)[3]++; }},
        {"reserved sector free", [](Raw &r) { r.Sector(360)[10 + 45] |= 0x80; }},  // sector 360
        {"chain sector free",
         [&](Raw &r) {
             const uint32_t s = First(r, 0);
             r.Sector(360)[10 + s / 8] |= uint8_t(0x80 >> (s % 8));
             // With the old count left in place the check could fail on the count alone and never
             // prove that it looks at the chain.
             r.Sector(360)[3]++;  // the count agrees with the bits
         }},
        {"loop", [&](Raw &r) { SetNext(r, First(r, 0) + 1, First(r, 0)); }},
        {"cross-link", [&](Raw &r) { SetNext(r, First(r, 1), First(r, 0)); }},
        {"past the image",
         [&](Raw &r) {
             // Sector $07D0 is 2000, far beyond the 720 of this image.
             r.Entry(1)[3] = 0xD0;
             r.Entry(1)[4] = 0x07;
         }},
        {"into the directory", [&](Raw &r) { SetNext(r, First(r, 1), 361); }},
        {"file number", [&](Raw &r) { r.Sector(First(r, 1))[125] = 5 << 2; }},
        {"byte count", [&](Raw &r) { r.Sector(First(r, 1))[127] = 126; }},
        {"entry count", [&](Raw &r) { r.Entry(0)[1]++; }},
        {"in use past the directory's end",  // entry 2 is the end: 3 appears with a new file
         [&](Raw &r) {
             r.Entry(3)[0] = 0x42;
             r.Entry(3)[4] = 0x1B;
         }},
        {"leaked: a free sector taken, the count adjusted",
         [](Raw &r) {
             // Sector 100 is bit $08 of byte 22. Clearing it and lowering the count keeps the two
             // in agreement, so only a search for the owner can find the fault.
             r.Sector(360)[10 + 100 / 8] &= uint8_t(~(0x80 >> (100 % 8)));
             r.Sector(360)[3]--;
         }},
        {"leaked: a deleted entry's sectors kept", [](Raw &r) { r.Entry(1)[0] = 0x80; }},
        {"flags $FF keep the sectors", [](Raw &r) { r.Entry(1)[0] = 0xFF; }},
        {"flags $C2", [](Raw &r) { r.Entry(1)[0] = 0xC2; }},
        {"flags $46 (a bit DOS 2 never sets)", [](Raw &r) { r.Entry(1)[0] = 0x46; }},
        {"flags $02 past the directory's end", [](Raw &r) { r.Entry(5)[0] = 0x02; }},
    };
    for (const Case &c : aCases) {
        std::vector<uint8_t> a = Dos2_BlankImage(720);
        Dos2Image image;
        ASSERT_TRUE(Dos2_Attach(a.data(), a.size(), &image));
        const std::vector<uint8_t> aData = Series(500, 13, 3);
        ASSERT_EQ(Dos2_WriteFile(image, Name("ONE"), aData.data(), aData.size()), kDos2Ok);
        ASSERT_EQ(Dos2_WriteFile(image, Name("TWO"), aData.data(), 10), kDos2Ok);
        // Without this, a check that complained about every image would pass the whole table.
        ASSERT_EQ(Dos2_Check(image), "");
        Raw raw{a};
        c.fnDamage(raw);
        EXPECT_NE(Dos2_Check(image), "") << c.pWhat;
        // reading stays inside the image whatever the damage
        std::vector<uint8_t> aRead;
        // The status is ignored, since some kinds of damage leave a file readable and others do
        // not. What counts is that the reads return, even from a chain that loops.
        for (uint32_t i = 0; i < 2; i++) Dos2_ReadFile(image, i, &aRead);
        std::vector<std::string> aLines = Dos2_Listing(image, Name("*.*"));
        EXPECT_FALSE(aLines.empty());
    }
}

// A data sector in use that no file owns is leaked: the check names it
// (and a write would keep it lost), on both densities.
TEST(Dos2Test, SectorsInUseThatNoFileOwnsAreLeaked) {
    for (uint32_t lSectors : {720u, 1040u}) {
        std::vector<uint8_t> a = Dos2_BlankImage(lSectors);
        Dos2Image image;
        ASSERT_TRUE(Dos2_Attach(a.data(), a.size(), &image));
        // Takes the lowest free sector, which on a blank disk is 4, the first after the three boot
        // sectors, and marks it used without any entry pointing to it.
        EXPECT_EQ(Dos2_Allocate(image), 4u);
        EXPECT_NE(Dos2_Check(image).find("sector 4 in use, but no file owns it"), std::string::npos)
            << Dos2_Check(image);
        Dos2_Release(image, 4);
        EXPECT_EQ(Dos2_Check(image), "");
        if (lSectors == 1040) {  // one of VTOC2's, its count adjusted
            Raw raw{a};
            // Sector 900 is bit $08 of byte 106 in sector 1024. The count there is still 303,
            // $12F, so its low byte can drop by one without a borrow.
            raw.Sector(1024)[(900 - 48) / 8] &= uint8_t(~(0x80 >> (900 % 8)));
            raw.Sector(1024)[122]--;
            EXPECT_NE(Dos2_Check(image).find("sector 900"), std::string::npos);
        }
    }
}

// The flags DOS 2 writes pass: a file, open for output, locked, locked while
// open, DOS 2.5's $03; a deleted entry's sectors are free. A new file never
// takes an entry that may own sectors.
TEST(Dos2Test, FlagsThatDos2WritesPass) {
    // $03 lacks the $40 bit that the other four have, so code that takes that bit alone as the
    // sign of a file would see the entry as free.
    for (uint8_t cFlags : {0x42, 0x43, 0x62, 0x63, 0x03}) {
        std::vector<uint8_t> a = Dos2_BlankImage(1040);
        Dos2Image image;
        ASSERT_TRUE(Dos2_Attach(a.data(), a.size(), &image));
        const std::vector<uint8_t> aData = Series(300, 13, 1);
        ASSERT_EQ(Dos2_WriteFile(image, Name("ONE"), aData.data(), aData.size()), kDos2Ok);
        ASSERT_EQ(Dos2_WriteFile(image, Name("TWO"), aData.data(), aData.size()), kDos2Ok);
        // Leaves a deleted entry behind the one under test, so a search for a free entry has to
        // pass over entry 0, whatever its flags, and return 1.
        Dos2_Delete(image, 1);
        Raw raw{a};
        raw.Entry(0)[0] = cFlags;
        EXPECT_EQ(Dos2_Check(image), "") << int(cFlags);
        EXPECT_EQ(Dos2_FreeEntry(image), 1) << int(cFlags);
        ASSERT_EQ(Dos2_WriteFile(image, Name("NEW"), aData.data(), 5), kDos2Ok);
        EXPECT_EQ(Dos2_Check(image), "") << int(cFlags);
    }
}

// The chain steps a reader takes one sector at a time: a loop back to the
// first sector, a sector linking to itself, another file's sector, a link
// out of the files, each found at the step that meets it; a sector the
// chain does not reach.
TEST(Dos2Test, ChainStepsEndAtALoop) {
    std::vector<uint8_t> a = Dos2_BlankImage(720);
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(a.data(), a.size(), &image));
    const std::vector<uint8_t> aData = Series(300, 13, 1);  // file 0: sectors 4, 5, 6
    ASSERT_EQ(Dos2_WriteFile(image, Name("ONE"), aData.data(), aData.size()), kDos2Ok);
    ASSERT_EQ(Dos2_WriteFile(image, Name("TWO"), aData.data(), 10), kDos2Ok);  // sector 7
    // lDamaged is the sector whose link bytes are replaced by lFile and lLink; lFrom is where the
    // step starts. A step looks at the sector it enters too: when 6 carries file 1, the step from
    // 5 already fails. The walk starts at the file's first sector, which is why 6 cannot be found
    // once 5 links to itself.
    const struct {
        const char *pWhat;
        uint32_t lDamaged, lLink, lFile;  // sector 0: none
        uint32_t lFrom;
        uint8_t cWant;
        uint32_t lNext;
    } aCases[] = {
        {"sound: 4 then 5", 0, 0, 0, 4, kDos2Ok, 5},
        {"sound: 6 is the last", 0, 0, 0, 6, kDos2Ok, 0},
        {"6 back to 4", 6, 4, 0, 6, kDos2SystemData, 0},
        {"6 back to 4, from 5 still fine", 6, 4, 0, 5, kDos2Ok, 6},
        {"5 to itself", 5, 5, 0, 5, kDos2SystemData, 0},
        {"5 to itself, from 6: 6 is never reached", 5, 5, 0, 6, kDos2SystemData, 0},
        {"5 to 7, file 1's", 5, 7, 0, 5, kDos2FileNumber, 0},
        {"5 to 361, the directory", 5, 361, 0, 5, kDos2SystemData, 0},
        {"6 carries file 1", 6, 0, 1, 5, kDos2FileNumber, 0},
        {"from 7, not in the file", 0, 0, 0, 7, kDos2SystemData, 0},
    };
    for (const auto &c : aCases) {
        // Damages a copy, so that no case sees the link of the one before.
        std::vector<uint8_t> aCopy = a;
        Dos2Image copy;
        ASSERT_TRUE(Dos2_Attach(aCopy.data(), aCopy.size(), &copy));
        if (c.lDamaged) {
            uint8_t *p = Dos2_Sector(copy, c.lDamaged);
            Dos2_SetLink(p, c.lFile, c.lLink);
        }
        // No case expects 99, so a step that fails without setting the result to 0 is noticed.
        uint32_t lNext = 99;
        EXPECT_EQ(Dos2_ChainNext(copy, 0, c.lFrom, &lNext), c.cWant) << c.pWhat;
        EXPECT_EQ(lNext, c.lNext) << c.pWhat;
    }
    // the sectors a POINT may name: in the chain, before any damage
    EXPECT_EQ(Dos2_ChainFind(image, 0, 6), kDos2Ok);
    // The whole chain 4, 5, 6 is sound and ends without meeting 7, so the sector is wrong and not
    // the disk.
    EXPECT_EQ(Dos2_ChainFind(image, 0, 7), kDos2PointInvalid);
    // Damages the shared image itself, which is why it comes after all the cases that copy it.
    Dos2_SetLink(Dos2_Sector(image, 5), 0, 4);
    EXPECT_EQ(Dos2_ChainFind(image, 0, 5), kDos2Ok) << "the loop comes after it";
    EXPECT_EQ(Dos2_ChainFind(image, 0, 7), kDos2SystemData) << "the loop comes first";
}

}  // namespace
