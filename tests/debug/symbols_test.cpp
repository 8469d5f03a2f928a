// Symbols from the files ld65 writes here for the test program (its label
// file and its debug information), a MADS label table, and the address
// expressions.
#include <gtest/gtest.h>

#include "debug/symbols.h"
#include "debug_program.h"

namespace korvex_test {
namespace {

DebugSymbols Load(const std::string &sName) {
    DebugSymbols symbols;
    std::string sError;
    EXPECT_TRUE(DebugSymbols_Load(&symbols, DebugProgramPath(sName).c_str(), &sError)) << sError;
    return symbols;
}

// The program's own bytes say where its routines are: work is the target
// of the JSR at outer, leaf of the JSR in work.
struct ProgramAddresses {
    uint16_t usWork, usLeaf;
};
ProgramAddresses FromTheCode() {
    const std::vector<uint8_t> aCode = ReadFileBytes(DebugProgramPath("calls.bin"));
    EXPECT_GE(aCode.size(), 0x1Du);
    if (aCode.size() < 0x1D) return {0, 0};
    // start: LDA #, LDX #, then outer: JSR work; work: LDY #, then loop: JSR leaf.
    EXPECT_EQ(aCode[4], 0x20);
    const uint16_t usWork = uint16_t(aCode[5] | aCode[6] << 8);
    const size_t lWork = usWork - 0xC000u;
    EXPECT_EQ(aCode[lWork + 2], 0x20);
    return {usWork, uint16_t(aCode[lWork + 3] | aCode[lWork + 4] << 8)};
}

TEST(DebugSymbols, FromTheLabelFileLd65Wrote) {
    const DebugSymbols symbols = Load("calls.lbl");
    const ProgramAddresses code = FromTheCode();
    ASSERT_NE(DebugSymbols_Find(symbols, "work"), nullptr);
    EXPECT_EQ(DebugSymbols_Find(symbols, "work")->usAddress, code.usWork);
    EXPECT_EQ(DebugSymbols_Find(symbols, "leaf")->usAddress, code.usLeaf);
    EXPECT_EQ(DebugSymbols_Find(symbols, "start")->usAddress, 0xC000);
    EXPECT_EQ(DebugSymbols_Find(symbols, "START")->usAddress, 0xC000) << "any case, second";
    EXPECT_EQ(DebugSymbols_Describe(symbols, uint16_t(code.usLeaf + 3)), "leaf+3");
    // Linker symbols are looked up but never name an address.
    ASSERT_NE(DebugSymbols_Find(symbols, "__STACKSIZE__"), nullptr);
    EXPECT_EQ(DebugSymbols_Describe(symbols, 0x0800), "");
    // "start" is listed twice by ld65 (export and debug label): kept once.
    int lStarts = 0;
    for (const DebugSymbol &symbol : symbols.aSymbols) lStarts += symbol.sName == "start";
    EXPECT_EQ(lStarts, 1);
}

TEST(DebugSymbols, FromTheDebugFileLd65Wrote) {
    const DebugSymbols symbols = Load("calls.dbg");
    const ProgramAddresses code = FromTheCode();
    ASSERT_NE(DebugSymbols_Find(symbols, "work::loop"), nullptr);
    EXPECT_EQ(DebugSymbols_Find(symbols, "work::loop")->usAddress, code.usWork + 2);
    EXPECT_EQ(DebugSymbols_Find(symbols, "loop")->usAddress, code.usWork + 2)
        << "a scoped label by its own name";
    // The source line of each routine's first byte (calls.s: "ldy #4" is
    // line 15, "sta $0600" line 23), and of a byte inside an instruction.
    const DebugSourceLine *pLine = DebugSymbols_LineAt(symbols, code.usWork);
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(symbols.aFiles[pLine->lFile].substr(symbols.aFiles[pLine->lFile].rfind('/') + 1),
              "calls.s");
    EXPECT_EQ(pLine->lLine, 15u);
    ASSERT_NE(DebugSymbols_LineAt(symbols, uint16_t(code.usLeaf + 2)), nullptr);
    EXPECT_EQ(DebugSymbols_LineAt(symbols, uint16_t(code.usLeaf + 2))->lLine, 23u);
    EXPECT_EQ(DebugSymbols_LineAt(symbols, 0x0600), nullptr);
    // Routines: a .proc covers its labels; past its end lies none.
    ASSERT_NE(DebugSymbols_RoutineOf(symbols, uint16_t(code.usWork + 5)), nullptr);
    EXPECT_EQ(DebugSymbols_RoutineOf(symbols, uint16_t(code.usWork + 5))->sName, "work");
    EXPECT_EQ(DebugSymbols_RoutineOf(symbols, uint16_t(code.usLeaf + 3))->sName, "leaf");
    EXPECT_EQ(DebugSymbols_RoutineOf(symbols, uint16_t(code.usLeaf + 4)), nullptr);
    EXPECT_EQ(DebugSymbols_Describe(symbols, uint16_t(code.usWork + 3)), "work::loop+1");
}

TEST(DebugSymbols, FromAMadsLabelTable) {
    const std::string sTable =
        "mads 2.1.6 build 65 (1 Jun 23)\n"
        "Label table:\n"
        "00\t2000\tMAIN\n"
        "00\t2005\tMAIN.LOOP\n"
        "00 0080 PTR\n"
        "FFFF\t2010\tPROC1\n"
        "FFFD\t0000\tMACRO1\n"
        "00\t2010\tPROC1\n";
    DebugSymbols symbols;
    std::string sError;
    ASSERT_TRUE(DebugSymbols_Parse(&symbols, sTable, &sError)) << sError;
    EXPECT_EQ(symbols.aSymbols.size(), 4u) << "the macro and the procedure's special line left out";
    EXPECT_EQ(DebugSymbols_Find(symbols, "MAIN.LOOP")->usAddress, 0x2005);
    EXPECT_EQ(DebugSymbols_Find(symbols, "ptr")->usAddress, 0x0080);
    EXPECT_EQ(DebugSymbols_RoutineOf(symbols, 0x2007)->sName, "MAIN");
    EXPECT_EQ(DebugSymbols_Describe(symbols, 0x2007), "MAIN.LOOP+2");
}

TEST(DebugSymbols, RefusesWhatIsNoLabelFile) {
    for (const char *pText : {"", "hello\nworld\n", "al nothex .x\n", "version\tmajor=2,minor=0\n",
                              "mads\nLabel table:\nzz zz zz\n"}) {
        SCOPED_TRACE(pText);
        DebugSymbols symbols;
        std::string sError;
        EXPECT_FALSE(DebugSymbols_Parse(&symbols, pText, &sError));
        EXPECT_FALSE(sError.empty());
        EXPECT_TRUE(symbols.aSymbols.empty());
    }
    DebugSymbols symbols;
    std::string sError;
    EXPECT_FALSE(DebugSymbols_Load(&symbols, "no-such-file.lbl", &sError));
    EXPECT_NE(sError.find("not found"), std::string::npos) << sError;
}

TEST(DebugSymbols, AddressExpressions) {
    const DebugSymbols symbols = Load("calls.dbg");
    const ProgramAddresses code = FromTheCode();
    const struct {
        const char *pText;
        bool bGood;
        uint32_t lAddress;
    } aCases[] = {
        {"$C000", true, 0xC000},
        {"$c01a", true, 0xC01A},
        {"49152", true, 0xC000},
        {"0", true, 0},
        {"$FFFF", true, 0xFFFF},
        {"work", true, code.usWork},
        {"leaf+3", true, code.usLeaf + 3u},
        {"leaf+$10", true, code.usLeaf + 16u},
        {"work-1", true, code.usWork - 1u},
        {"work::loop+1", true, code.usWork + 3u},
        {"$10000", false, 0},
        {"65536", false, 0},
        {"$", false, 0},
        {"12ab", false, 0},
        {"nosuch", false, 0},
        {"leaf+", false, 0},
        {"leaf+x", false, 0},
        {"$0000-1", false, 0},
        {"start-1", true, 0xBFFF},
        {"$FFFF+1", false, 0},
    };
    for (const auto &test : aCases) {
        SCOPED_TRACE(test.pText);
        uint16_t usAddress = 0;
        std::string sError;
        EXPECT_EQ(DebugSymbols_ParseAddress(symbols, test.pText, &usAddress, &sError), test.bGood)
            << sError;
        if (test.bGood) {
            EXPECT_EQ(usAddress, test.lAddress);
        } else {
            EXPECT_FALSE(sError.empty());
        }
    }
}

}  // namespace
}  // namespace korvex_test
