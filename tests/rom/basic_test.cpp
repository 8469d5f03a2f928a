// The built-in BASIC, run on the whole machine with no ROM files in the
// working directory and BASIC asked for: lines typed at the keyboard as a
// person types them (each key held 3 frames, 3 frames apart), answers read
// from the text screen, programs checked by their output, their listing,
// their tokenized bytes and, for graphics, by the pixels of the frame.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "rom/builtin_rom.h"
#include "support/machine_fixture.h"

namespace {

using korvex_test::MachineTest;

constexpr int kAnswerFrames = 3000;  // a minute of machine time at most

class BasicTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        testing::internal::CaptureStdout();
        OpenMachine(1);
        m_sStartOutput = testing::internal::GetCapturedStdout();
        for (int i = 0; i < 200 && Rows().empty(); i++) RunFrames(1);
        RunFrames(5);
    }

    // The text screen (graphics 0, or the text window of a split screen) as
    // rows without their trailing blanks; inverse video shown as plain.
    std::vector<std::string> Rows() const {
        const bool bWindow = Peek(0x2BF) == 4;  // BOTSCR
        const uint16_t usScreen = bWindow ? PeekWord(0x294) : PeekWord(0x58);
        const int lRows = bWindow ? 4 : 24;
        std::vector<std::string> aRows;
        if (usScreen == 0) return aRows;
        for (int r = 0; r < lRows; r++) {
            std::string s;
            for (int c = 0; c < 40; c++) {
                const uint8_t v = Peek(uint16_t(usScreen + r * 40 + c)) & 0x7F;
                s += v < 0x40 ? char(v + 0x20) : v < 0x60 ? '~' : char(v);
            }
            while (!s.empty() && s.back() == ' ') s.pop_back();
            // the left margin
            aRows.push_back(s.size() >= 2 ? s.substr(2) : "");
        }
        while (!aRows.empty() && aRows.back().empty()) aRows.pop_back();
        return aRows;
    }
    std::string Screen() const {
        std::string s;
        for (const std::string &r : Rows()) s += r + "\n";
        return s;
    }

    // A program line (or any line that prints nothing): typed, then a
    // moment for BASIC to store it.
    void Line(const std::string &s) {
        Type(s + "\n");
        RunFrames(4);
    }

    // A command typed; the rows it printed, up to the READY that follows
    // it (without the blank row before READY), joined by '\n'. The command
    // must fit one screen row. The screen must stay the same for a few
    // frames: a frame may end while the editor is scrolling.
    std::string Command(const std::string &s, int lMaxFrames = kAnswerFrames) {
        Type(s + "\n");
        std::string sOut, sLast;
        int lSame = 0;
        for (int i = 0; i < lMaxFrames; i++) {
            RunFrames(1);
            const std::string sNow = Screen();
            lSame = sNow == sLast ? lSame + 1 : 0;
            sLast = sNow;
            if (lSame >= 3 && AnswerAfter(s, &sOut)) return sOut;
        }
        ADD_FAILURE() << "no READY after " << s << "\n" << Screen();
        return sOut;
    }
    bool AnswerAfter(const std::string &s, std::string *pOut) const {
        const std::vector<std::string> a = Rows();
        for (size_t i = a.size(); i-- > 0;) {
            if (a[i] != s) continue;
            std::vector<std::string> aOut;
            for (size_t j = i + 1; j < a.size(); j++) {
                if (a[j] == "READY") {
                    while (!aOut.empty() && aOut.back().empty()) aOut.pop_back();
                    std::string sJoined;
                    for (size_t k = 0; k < aOut.size(); k++) sJoined += (k ? "\n" : "") + aOut[k];
                    *pOut = sJoined;
                    return true;
                }
                aOut.push_back(a[j]);
            }
            return false;
        }
        return false;
    }

    // The tokens of the line at usLine: each statement's token and its
    // operand tokens, a constant as its type byte alone (its value and the
    // statement length bytes left out).
    std::vector<uint8_t> Tokens(uint16_t usLine) const {
        std::vector<uint8_t> a;
        const uint8_t cLength = Peek(uint16_t(usLine + 2));
        uint8_t cOffset = 3;
        while (cOffset < cLength) {
            const uint8_t cNext = Peek(uint16_t(usLine + cOffset));
            a.push_back(Peek(uint16_t(usLine + cOffset + 1)));
            for (int i = cOffset + 2; i < cNext;) {
                const uint8_t c = Peek(uint16_t(usLine + i));
                a.push_back(c);
                i += c == 0x0E ? 7 : c == 0x0F ? 2 + Peek(uint16_t(usLine + i + 1)) : 1;
            }
            if (cNext <= cOffset) break;
            cOffset = cNext;
        }
        return a;
    }

    // The program: NEW, then the lines.
    void Program(const std::vector<std::string> &aLines) {
        Command("NEW");
        for (const std::string &s : aLines) Line(s);
    }

    std::string m_sStartOutput;
};

// --- start-up --------------------------------------------------------------------

TEST_F(BasicTest, StartsWithReadyBelowTheCartridge) {
    EXPECT_THAT(m_sStartOutput,
                testing::HasSubstr("ROM image ATARIBAS.ROM: not found; using the built-in BASIC "
                                   "instead\n"));
    EXPECT_EQ(Rows(), std::vector<std::string>({"READY"}));
    EXPECT_EQ(Peek(0x6A), 0x80);                        // RAMTOP: the 16 KiB cartridge at $8000
    EXPECT_EQ(PeekWord(0x80), PeekWord(0x2E7));         // LOMEM = MEMLO
    EXPECT_EQ(PeekWord(0x82), PeekWord(0x80) + 0x100);  // VNTP: the token buffer below it
    EXPECT_EQ(Peek(PeekWord(0x84)), 0x00);              // VNTD: the name table's end
    EXPECT_EQ(PeekWord(0x86), PeekWord(0x84) + 1);      // VVTP
    EXPECT_EQ(PeekWord(0x88), PeekWord(0x86));          // STMTAB: no variables
    // the statement table holds the immediate line alone
    const uint16_t usStmtab = PeekWord(0x88);
    EXPECT_EQ(PeekWord(usStmtab), 0x8000);
    EXPECT_EQ(PeekWord(0x8C), usStmtab + Peek(uint16_t(usStmtab + 2)));  // STARP
    EXPECT_EQ(Peek(0xC9), 10);                                           // PTABW
}

// --- expressions -------------------------------------------------------------------

struct PrintCase {
    const char *pCommand;
    const char *pOutput;
};
void PrintTo(const PrintCase &c, std::ostream *pOut) { *pOut << c.pCommand; }

class BasicPrintTest : public BasicTest, public testing::WithParamInterface<PrintCase> {};

TEST_P(BasicPrintTest, PrintsTheValue) {
    EXPECT_EQ(Command(GetParam().pCommand), GetParam().pOutput) << Screen();
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, BasicPrintTest,
    testing::Values(PrintCase{"PRINT 1+2*3;\" \";(1+2)*3", "7 9"},
                    PrintCase{"PRINT 10-2-3;\" \";2^3^2;\" \";7/2", "5 64 3.5"},
                    PrintCase{"PRINT -2^2;\" \";3*-2;\" \";-(1+1)", "4 -6 -2"},
                    PrintCase{"PRINT 1<2;2<1;1=1;1<>1;2>=2;1<=0", "101010"},
                    PrintCase{"PRINT NOT 1=2;NOT 5;1 AND 0;1 OR 0", "1001"},
                    PrintCase{"PRINT 1+1=2 AND 3>2 OR 0", "1"},
                    PrintCase{"PRINT \"AB\"<\"B\";\"AB\"=\"AB\";\"A\">\"AB\"", "110"},
                    PrintCase{"PRINT ABS(-3);SGN(-4);SGN(0);SGN(9)", "3-101"},
                    PrintCase{"PRINT INT(-2.5);\" \";INT(2.5);INT(7)", "-3 27"},
                    PrintCase{"PRINT SQR(16);\" \";SQR(2)", "4 1.41421356"},
                    PrintCase{"PRINT LEN(\"ABC\");ASC(\"A\");CHR$(66)", "365B"},
                    PrintCase{"PRINT STR$(7);STR$(-1.5)", "7-1.5"},
                    PrintCase{"PRINT VAL(\"12.5\")+1", "13.5"},
                    PrintCase{"PRINT PEEK(106);\" \";10^2;\" \";2^0", "128 100 1"},
                    PrintCase{"PRINT 1,2;\",\";3", "1         2,3"},
                    PrintCase{"PRINT 1E10;\" \";0.5;\" \";-0.25", "1E+10 0.5 -0.25"},
                    PrintCase{"PRINT 0.001;\" \";-1E-5", "1E-03 -1E-05"},
                    PrintCase{"PRINT EXP(0);\" \";LOG(1);\" \";CLOG(100)", "1 0 2"},
                    PrintCase{"?\"HI\";:?\"THERE\"", "HITHERE"}),
    [](const testing::TestParamInfo<PrintCase> &info) {
        return "Case" + std::to_string(info.index);
    });

// --- programs ------------------------------------------------------------------------

TEST_F(BasicTest, ProgramRunsItsLoopsBranchesAndSubroutines) {
    Program({"10 FOR I=1 TO 3:GOSUB 100:NEXT I", "20 IF I=4 THEN PRINT \"DONE\";I:GOTO 40",
             "30 PRINT \"NOT HERE\"", "40 END", "100 PRINT I;\" \";I*I:RETURN"});
    EXPECT_EQ(Command("RUN"), "1 1\n2 4\n3 9\nDONE4");
}

TEST_F(BasicTest, ForLoopsStepDownAndRunAtLeastOnce) {
    Program({"10 FOR I=5 TO 1 STEP -2:PRINT I;:NEXT I", "20 FOR J=1 TO 0:PRINT \"J\";J;:NEXT J",
             "30 FOR K=1 TO 2:FOR L=1 TO 2:PRINT K;L;\" \";:NEXT L:NEXT K"});
    EXPECT_EQ(Command("RUN"), "531J111 12 21 22");
}

TEST_F(BasicTest, GosubNestsAndReturnsInOrder) {
    Program({"10 GOSUB 100:PRINT \"E\"", "20 END", "100 PRINT \"A\";:GOSUB 200:PRINT \"D\";:RETURN",
             "200 PRINT \"B\";:GOSUB 300:RETURN", "300 PRINT \"C\";:RETURN"});
    EXPECT_EQ(Command("RUN"), "ABCDE");
    // POP drops the return; ON picks the n-th line
    Program({"10 FOR I=0 TO 3:ON I GOSUB 100,200:NEXT I", "20 GOSUB 300:PRINT \"X\"", "25 END",
             "100 PRINT \"ONE\";:RETURN", "200 PRINT \"TWO\";:RETURN", "300 POP:GOTO 400",
             "400 PRINT \"POP\";:RETURN"});
    EXPECT_EQ(Command("RUN"), "ONETWOPOP\nERROR- 16 AT LINE 400");
}

TEST_F(BasicTest, StringsAndSubstrings) {
    Program({"10 DIM A$(10),B$(10)", "20 A$=\"HELLO\":B$=A$(2,3):PRINT A$;\" \";B$;LEN(A$)",
             "30 A$(6)=\" YOU\":PRINT A$;LEN(A$)", "40 A$(2,3)=\"IPPY\":PRINT A$;LEN(A$)",
             "50 B$=\"ABCDEFGHIJKLMNOP\":PRINT B$;\" \";B$(9)", "60 IF B$(1,3)=\"ABC\" THEN 80",
             "70 PRINT \"NO\"", "80 A$=B$(3):PRINT A$(1,1);A$(8)"});
    EXPECT_EQ(Command("RUN"), "HELLO EL5\nHELLO YOU9\nHIPLO YOU9\nABCDEFGHIJ IJ\nCJ");
}

TEST_F(BasicTest, ArraysAndMatrices) {
    Program({"10 DIM A(5),M(2,3)", "20 FOR I=0 TO 5:A(I)=I*I:NEXT I",
             "30 FOR I=0 TO 2:FOR J=0 TO 3:M(I,J)=I*10+J:NEXT J:NEXT I",
             "40 PRINT A(0);A(5);\" \";M(1,2);\" \";M(2,3);\" \";A(A(2))"});
    EXPECT_EQ(Command("RUN"), "025 12 23 16");
}

TEST_F(BasicTest, DataReadAndRestore) {
    Program({"10 DIM N$(8)", "20 READ A,N$,B:PRINT A;N$;B", "30 RESTORE 60:READ N$:PRINT N$",
             "40 RESTORE:READ A:PRINT A", "50 DATA 1,ONE, 2", "60 DATA LAST"});
    EXPECT_EQ(Command("RUN"), "1ONE2\nLAST\n1");
}

TEST_F(BasicTest, InputReadsNumbersAndALine) {
    Program({"10 DIM N$(20)", "20 INPUT A,B", "30 INPUT N$", "40 PRINT A+B;\" \";N$"});
    Type("RUN\n");
    RunFrames(20);
    Type("3,4\n");
    RunFrames(10);
    Type("FOO, BAR\n");
    RunFrames(30);
    EXPECT_THAT(Screen(), testing::HasSubstr("?3,4\n?FOO, BAR\n7 FOO, BAR\n")) << Screen();
}

// --- errors ---------------------------------------------------------------------------

struct ErrorCase {
    const char *pLine;
    const char *pMessage;
};
void PrintTo(const ErrorCase &c, std::ostream *pOut) { *pOut << c.pLine; }

class BasicErrorTest : public BasicTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(BasicErrorTest, StopsWithTheNumberAndTheLine) {
    Program({"5 PRINT \"START\"", GetParam().pLine});
    EXPECT_EQ(Command("RUN"), std::string("START\n") + GetParam().pMessage) << Screen();
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BasicErrorTest,
    testing::Values(ErrorCase{"20 POKE 1536,256", "ERROR-  3 AT LINE 20"},
                    ErrorCase{"20 PRINT CHR$(-1)", "ERROR-  3 AT LINE 20"},
                    ErrorCase{"20 DIM A$(2):A$(4)=\"X\"", "ERROR-  5 AT LINE 20"},
                    ErrorCase{"20 DIM A$(5):A$=\"AB\":PRINT A$(2,3)", "ERROR-  5 AT LINE 20"},
                    ErrorCase{"20 READ A", "ERROR-  6 AT LINE 20"},
                    ErrorCase{"20 GOTO 40000", "ERROR-  7 AT LINE 20"},
                    ErrorCase{"20 DIM A(3):A(4)=1", "ERROR-  9 AT LINE 20"},
                    ErrorCase{"20 A$=\"X\"", "ERROR-  9 AT LINE 20"},
                    ErrorCase{"20 DIM A(3):DIM A(3)", "ERROR-  9 AT LINE 20"},
                    ErrorCase{"20 X=1/0", "ERROR- 11 AT LINE 20"},
                    ErrorCase{"20 GOTO 99", "ERROR- 12 AT LINE 20"},
                    ErrorCase{"20 NEXT I", "ERROR- 13 AT LINE 20"},
                    ErrorCase{"20 RETURN", "ERROR- 16 AT LINE 20"},
                    ErrorCase{"20 PRINT VAL(\"X\")", "ERROR- 18 AT LINE 20"},
                    ErrorCase{"20 PRINT #8;1", "ERROR- 20 AT LINE 20"},
                    ErrorCase{"20 PRINT #3;1", "ERROR- 133 AT LINE 20"},
                    ErrorCase{"20 LPRINT 1", "ERROR- 138 AT LINE 20"},
                    ErrorCase{"20 CSAVE", "ERROR- 138 AT LINE 20"}),
    [](const testing::TestParamInfo<ErrorCase> &info) {
        return "Case" + std::to_string(info.index);
    });

TEST_F(BasicTest, ImmediateErrorHasNoLine) {
    EXPECT_EQ(Command("GOTO 50"), "ERROR- 12");
    EXPECT_EQ(Command("PRINT 1/0"), "ERROR- 11");
}

TEST_F(BasicTest, SyntaxErrorKeepsTheLineMarked) {
    Type("10 PRINT 2+\n");
    RunFrames(10);
    // the line comes back with the faulty point (here the end) in inverse video
    EXPECT_THAT(Screen(), testing::HasSubstr("10 PRINT 2+\n10 ERROR- PRINT 2+")) << Screen();
    const uint16_t usScreen = PeekWord(0x58);
    bool bInverse = false;
    for (int i = 0; i < 960; i++) bInverse |= Peek(uint16_t(usScreen + i)) == 0x80 + ('+' - 0x20);
    EXPECT_FALSE(bInverse);  // the '+' itself is fine; the blank after it is marked
    EXPECT_EQ(Command("LIST"), "10 ERROR- PRINT 2+");
    EXPECT_EQ(Command("RUN"), "ERROR- 17 AT LINE 10");
}

TEST_F(BasicTest, TrapCatchesOneErrorThenIsCleared) {
    Program({"10 TRAP 100:X=1/0", "20 PRINT \"AGAIN\":X=1/0", "30 END",
             "100 PRINT \"TRAP\";PEEK(195);\" \";PEEK(186)+256*PEEK(187):GOTO 20"});
    EXPECT_EQ(Command("RUN"), "TRAP11 10\nAGAIN\nERROR- 11 AT LINE 20");
}

TEST_F(BasicTest, StopAndContGoOnWithTheNextLine) {
    Program({"10 PRINT \"A\";:STOP:PRINT \"SKIPPED\"", "20 PRINT \"B\""});
    EXPECT_EQ(Command("RUN"), "A\nSTOPPED AT LINE 10");
    EXPECT_EQ(Command("CONT"), "B");
}

TEST_F(BasicTest, BreakStopsARunningProgram) {
    Program({"10 GOTO 10"});
    Type("RUN\n");
    RunFrames(20);
    Press(SDLK_F8);
    RunFrames(10);
    EXPECT_THAT(Screen(), testing::HasSubstr("RUN\nSTOPPED AT LINE 10\n\nREADY")) << Screen();
}

TEST_F(BasicTest, ResetKeepsTheProgram) {
    Program({"10 PRINT \"KEPT\""});
    Press(SDLK_F5);
    RunFrames(60);
    EXPECT_EQ(Rows(), std::vector<std::string>({"READY"}));
    EXPECT_EQ(Command("RUN"), "KEPT");
    Command("NEW");
    EXPECT_EQ(Command("LIST"), "");
}

// --- the listing and the tokenized form ---------------------------------------------

TEST_F(BasicTest, ListShowsTheLinesInFullAndInOrder) {
    Program({"30 IF A=1 THEN 100", "10 PR.\"HI\":G.10", "20 FORI=1TO 10STEP 2:NEXTI",
             "40 ?A;:POKE 1536,1", "50 IF NOT A THEN A=A+1", "60 ON X GOSUB 1,2",
             "70 DIM S$(5):S$(2)=\"X\"", "80 REM  ANY TEXT : HERE", "99 GO TO 10"});
    EXPECT_EQ(Command("LIST"),
              "10 PRINT \"HI\":GOTO 10\n"
              "20 FOR I=1 TO 10 STEP 2:NEXT I\n"
              "30 IF A=1 THEN 100\n"
              "40 ? A;:POKE 1536,1\n"
              "50 IF NOT A THEN A=A+1\n"
              "60 ON X GOSUB 1,2\n"
              "70 DIM S$(5):S$(2)=\"X\"\n"
              "80 REM ANY TEXT : HERE\n"
              "99 GO TO 10")
        << Screen();
    EXPECT_EQ(Command("LIST 20,40"),
              "20 FOR I=1 TO 10 STEP 2:NEXT I\n30 IF A=1 THEN 100\n40 ? A;:POKE 1536,1");
    EXPECT_EQ(Command("LIST 60"), "60 ON X GOSUB 1,2");
    Line("30");  // a number alone deletes the line
    EXPECT_EQ(Command("LIST 20,40"), "20 FOR I=1 TO 10 STEP 2:NEXT I\n40 ? A;:POKE 1536,1");
}

TEST_F(BasicTest, LineIsStoredInTheMachinesTokenizedFormat) {
    Line("10 LET X=2:IF X>1 THEN PRINT \"Y\"");
    Line("20 DIM A$(5),B(2,3):A$(1,2)=\"HI\":B(1,1)=A$<>\"Z\"");
    // names: X, A$, B(
    const uint16_t usVnt = PeekWord(0x82);
    const std::vector<uint8_t> aNames = {'X' | 0x80, 'A', '$' | 0x80, 'B', '(' | 0x80, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(Memory() + usVnt, Memory() + usVnt + aNames.size()), aNames);
    EXPECT_EQ(PeekWord(0x84), usVnt + 5);  // VNTD at the $00
    // values: 8 bytes per variable, type and number first
    const uint16_t usVvt = PeekWord(0x86);
    EXPECT_EQ(PeekWord(0x88), usVvt + 24);
    EXPECT_EQ(Peek(usVvt), 0x00);
    EXPECT_EQ(Peek(uint16_t(usVvt + 8)), 0x80);
    EXPECT_EQ(Peek(uint16_t(usVvt + 9)), 1);
    EXPECT_EQ(Peek(uint16_t(usVvt + 16)), 0x40);
    EXPECT_EQ(Peek(uint16_t(usVvt + 17)), 2);
    // line 10
    const uint16_t usLine = PeekWord(0x88);
    // clang-format off
    const std::vector<uint8_t> aLine10 = {
        10, 0, 33,
        15, 0x06, 0x80, 0x2D, 0x0E, 0x40, 0x02, 0, 0, 0, 0, 0x14,  // LET X=2:
        27, 0x07, 0x80, 0x21, 0x0E, 0x40, 0x01, 0, 0, 0, 0, 0x1B,  // IF X>1 THEN
        33, 0x20, 0x0F, 1, 'Y', 0x16,                              // PRINT "Y"
    };
    // clang-format on
    EXPECT_EQ(std::vector<uint8_t>(Memory() + usLine, Memory() + usLine + aLine10.size()), aLine10);
    const uint16_t usLine20 = uint16_t(usLine + 33);
    EXPECT_EQ(PeekWord(usLine20), 20);
    // clang-format off
    EXPECT_EQ(Tokens(usLine20), std::vector<uint8_t>({
        0x14, 0x81, 0x3B, 0x0E, 0x2C, 0x12, 0x82, 0x39, 0x0E, 0x3C, 0x0E, 0x2C, 0x14,  // DIM
        0x36, 0x81, 0x37, 0x0E, 0x12, 0x0E, 0x2C, 0x2E, 0x0F, 0x14,            // A$(1,2)="HI":
        0x36, 0x82, 0x38, 0x0E, 0x3C, 0x0E, 0x2C, 0x2D, 0x81, 0x30, 0x0F, 0x16,  // B(1,1)=A$<>"Z"
    }));
    // clang-format on
    // the immediate line ends the table at STARP
    uint16_t usImm = usLine20 + Peek(uint16_t(usLine20 + 2));
    EXPECT_EQ(PeekWord(usImm), 0x8000);
    EXPECT_EQ(usImm + Peek(uint16_t(usImm + 2)), PeekWord(0x8C));
}

}  // namespace
