// The built-in BASIC, run on the whole machine with no ROM files in the
// working directory and BASIC asked for: lines typed at the keyboard as a
// person types them (each key held 3 frames, 3 frames apart), answers read
// from the text screen, programs checked by their output, their listing,
// their tokenized bytes and, for graphics, by the pixels of the frame.
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "chips/cartridge.h"
#include "machine/save_state.h"
#include "rom/builtin_rom.h"
#include "support/machine_fixture.h"
#include "support/rom_asm.h"
#include "support/run_program.h"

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
        // READY on the first row (before the first frame the screen text
        // is read from wherever the display list happens to point)
        for (int i = 0; i < 200 && (Rows().empty() || Rows()[0] != "READY"); i++) RunFrames(1);
        RunFrames(5);
    }

    // The text lines on the screen (graphics 0, or the text window of a
    // split screen) without the two columns of the left margin.
    std::vector<std::string> Rows() const {
        std::vector<std::string> aRows;
        for (const std::string &s : ScreenLines())
            aRows.push_back(s.size() >= 2 ? s.substr(2) : "");
        while (!aRows.empty() && aRows.back().empty()) aRows.pop_back();
        return aRows;
    }
    std::string Screen() const {
        std::string s;
        for (const std::string &r : Rows()) s += r + "\n";
        return s;
    }

    // Typing as the fixture does, but a key waits until the one before it
    // has been taken (CH is $FF again): the machine keeps one key, and BASIC
    // may still be busy with the line before.
    void Type(const std::string &s) {
        for (char c : s) {
            for (int i = 0; i < kAnswerFrames && Peek(0x2FC) != 0xFF; i++) RunFrames(1);
            MachineTest::Type(std::string(1, c));
        }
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
    EXPECT_EQ(Peek(0x6A), 0xA0);                        // RAMTOP: the 8 KiB cartridge at $A000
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
    testing::Values(
        PrintCase{"PRINT 1+2*3;\" \";(1+2)*3", "7 9"},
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
        PrintCase{"PRINT STR$(7);STR$(-1.5)", "7-1.5"}, PrintCase{"PRINT VAL(\"12.5\")+1", "13.5"},
        PrintCase{"PRINT PEEK(106);\" \";10^2;\" \";2^0", "160 100 1"},
        // as the machine's 8 KiB BASIC leaves on a 64 KiB XL, GRAPHICS 0
        PrintCase{"PRINT FRE(0)", "37902"}, PrintCase{"PRINT 1,2;\",\";3", "1         2,3"},
        PrintCase{"PRINT 1E10;\" \";0.5;\" \";-0.25", "1E+10 0.5 -0.25"},
        PrintCase{"PRINT 0.001;\" \";-1E-5", "1E-03 -1E-05"},
        PrintCase{"PRINT EXP(0);\" \";LOG(1);\" \";CLOG(100)", "1 0 2"},
        PrintCase{"?SIN(0);COS(0);ATN(0);\" \";SIN(-2)", "010 -0.90929743"},
        PrintCase{"PRINT ATN(1)*4;\" \";SIN(1);\" \";COS(1)", "3.14159265 0.841470985 0.540302306"},
        PrintCase{"DEG:?SIN(30);COS(60);ATN(1);SIN(270)", "0.50.545-1"},
        PrintCase{"?RND(0)<>RND(0);RND(0)<1;RND(0)>=0", "111"},
        PrintCase{"?PADDLE(0)=PEEK(624);PTRIG(7)", "11"},
        PrintCase{"?\"HI\";:?\"THERE\"", "HITHERE"},
        // 9 significant digits, the rest dropped (not rounded); the
        // digits before the point all kept; leading zeros not counted
        PrintCase{"?1/3;\" \";2/3;\" \";-2/3", "0.333333333 0.666666666 -0.666666666"},
        PrintCase{"?7005.321445;\" \";7005.32144587931", "7005.32144 7005.32144"},
        PrintCase{"?123456789.1;\" \";1234567891", "123456789 1234567891"},
        PrintCase{"?-1234567891.5;\" \";-12.3456789012", "-1234567891 -12.3456789"},
        PrintCase{"?0.1000000001;\" \";1.000000009", "0.1 1"},
        PrintCase{"?20.00000001;\" \";0.0100000001", "20 0.0100000001"},
        PrintCase{"?1E-5;\" \";1.23456789E+20", "1E-05 1.23456789E+20"},
        PrintCase{"?-1.234567891E+21", "-1.23456789E+21"},
        PrintCase{"?1.000000001E+20;\" \";2.5E-30", "1E+20 2.5E-30"},
        PrintCase{"?STR$(1/3);LEN(STR$(2/3))", "0.33333333311"},
        PrintCase{"?STR$(1.234567891E+20)", "1.23456789E+20"}),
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

// --- the two banks of the built-in BASIC ---------------------------------------------

// The loop runs in bank 0, LIST in bank 1: RESET and BREAK in either bank
// come back to READY, and BASIC goes on in both.
TEST_F(BasicTest, ResetAndBreakInEitherBankComeBackToReady) {
    for (SDLKey eKey : {SDLK_F5, SDLK_F8}) {
        for (uint8_t cBank : {0, 1}) {
            SCOPED_TRACE(std::string(eKey == SDLK_F5 ? "RESET" : "BREAK") + " in bank " +
                         std::to_string(cBank));
            Program({"10 LIST", "20 GOTO 10"});
            Type("RUN\n");
            RunFrames(30);
            for (int i = 0; i < 100000 && Atari()->basic.cBank != cBank; i++) RunCycles(1);
            ASSERT_EQ(Atari()->basic.cBank, cBank);
            Press(eKey);
            RunFrames(30);
            EXPECT_EQ(Command("PRINT 1+1"), "2") << Screen();
            EXPECT_EQ(Command("LIST"), "10 LIST\n20 GOTO 10");
        }
    }
}

// An error in bank 1's code is reported, or TRAPped into bank 0's, and
// BASIC goes on.
TEST_F(BasicTest, ErrorsInTheEditingBankEndInTheRightBank) {
    EXPECT_EQ(Command("ENTER \"Q:\""), "ERROR- 130");
    EXPECT_EQ(Command("PRINT 1+1"), "2");
    Program({"10 TRAP 30", "20 OPEN #1,4,0,\"Q:\"", "30 PRINT \"TRAPPED\";PEEK(195)"});
    EXPECT_EQ(Command("RUN"), "TRAPPED130");
}

// A state saved while LIST runs in bank 1 goes on there, whatever bank
// the machine it is loaded into shows.
TEST_F(BasicTest, AStateSavedInTheMiddleOfListGoesOnFromThere) {
    Program({"10 FOR I=1 TO 4:LIST:NEXT I", "20 PRINT \"DONE\""});
    Type("RUN\n");
    RunFrames(20);
    for (int i = 0; i < 300 && Atari()->basic.cBank != 1; i++) RunFrames(1);
    ASSERT_EQ(Atari()->basic.cBank, 1);
    const std::vector<uint8_t> aState = AtariSaveState(Context());
    RunFrames(400);
    const std::string sAfter = Screen();
    ASSERT_THAT(sAfter, testing::HasSubstr("DONE\n\nREADY"));
    Write(kBasicBankSelect, 0);  // a write there: bank 0 in
    ASSERT_EQ(Atari()->basic.cBank, 0);
    std::string sError;
    ASSERT_TRUE(AtariLoadState(Context(), aState.data(), aState.size(), &sError)) << sError;
    EXPECT_EQ(Atari()->basic.cBank, 1);
    RunFrames(400);
    EXPECT_EQ(Screen(), sAfter);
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

namespace {

// --- graphics ------------------------------------------------------------------------

struct Box {
    uint32_t x0 = ~0u, y0 = ~0u, x1 = 0, y1 = 0;  // inclusive
    uint32_t lPixels = 0;
};

TEST_F(BasicTest, GraphicsProgramDrawsInColour) {
    Program({"10 GRAPHICS 19:SETCOLOR 0,3,6:SETCOLOR 1,12,10:SETCOLOR 4,0,0",
             "20 COLOR 1:PLOT 0,0:DRAWTO 9,0:COLOR 2:PLOT 0,2:PLOT 9,2:DRAWTO 9,4",
             "30 LOCATE 5,0,A:LOCATE 9,3,B:LOCATE 1,1,C", "40 GOTO 40"});
    Type("RUN\n");
    RunFrames(60);
    // two colours, each in the boxes the statements drew; 8 x 8 pixels a
    // point of graphics 3 (4 colour clocks wide, 8 scan lines tall)
    auto Find = [&](uint8_t cColour) {
        Box b;
        for (uint32_t y = 0; y < kSurfaceHeight; y++) {
            for (uint32_t x = 0; x < kSurfaceWidth; x++) {
                if (Pixel(x, y) != cColour) continue;
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
                b.lPixels++;
            }
        }
        return b;
    };
    const Box a = Find(0x36), b = Find(0xCA);
    EXPECT_EQ(a.x1 - a.x0 + 1, 80u);  // PLOT 0,0: DRAWTO 9,0
    EXPECT_EQ(a.y1 - a.y0 + 1, 8u);
    EXPECT_EQ(a.lPixels, 80u * 8);
    // PLOT 0,2 and the column 9,2-9,4
    EXPECT_EQ(b.x0, a.x0);
    EXPECT_EQ(b.y0, a.y0 + 16);
    EXPECT_EQ(b.x1, a.x1);
    EXPECT_EQ(b.y1, a.y0 + 39);
    EXPECT_EQ(b.lPixels, 8u * 8 * 4);
    // LOCATE read the colours back: A, B, C are the first three variables
    const uint16_t usVvt = PeekWord(0x86);
    EXPECT_EQ(Peek(uint16_t(usVvt + 3)), 0x01);   // A = 1 (BCD $40 $01)
    EXPECT_EQ(Peek(uint16_t(usVvt + 11)), 0x02);  // B = 2
    EXPECT_EQ(Peek(uint16_t(usVvt + 18)), 0x00);  // C = 0
    EXPECT_EQ(Peek(uint16_t(usVvt + 19)), 0x00);
}

TEST_F(BasicTest, SoundSetsTheVoicesRegisters) {
    Command("SOUND 2,121,10,8");
    EXPECT_EQ(WriteShadow()[0xD204], 121);   // AUDF3
    EXPECT_EQ(WriteShadow()[0xD205], 0xA8);  // AUDC3: distortion 10, volume 8
    EXPECT_EQ(WriteShadow()[0xD208], 0x00);  // AUDCTL
    EXPECT_EQ(Command("SOUND 4,1,1,1"), "ERROR-  3");
    Program({"10 SOUND 0,50,10,15", "20 END"});
    Command("RUN");
    EXPECT_EQ(WriteShadow()[0xD201], 0x00);  // END silenced it
}

// --- SAVE, LOAD, ENTER, LIST to a device -----------------------------------------------

// A RAM device "R:" of the test's own, in page 6: OPEN for writing empties
// its buffer at $3000, PUT appends, GET reads from the start and answers
// 136 at the end. Pointers at $CB (next byte) and $CD (end).
class BasicFileTest : public BasicTest {
protected:
    static constexpr uint16_t kBuffer = 0x3000;

    void SetUp() override {
        BasicTest::SetUp();
        using namespace korvex_rom;
        constexpr uint8_t kPtr = 0xCB, kEnd = 0xCD, kIcax1z = 0x2A;
        constexpr Opcode CMP_ZP = Opcode(0xC5), SBC_ZP = Opcode(0xE5);
        Assembler a;
        // the table: OPEN, CLOSE, GET, PUT, STATUS, SPECIAL as address - 1
        // (each routine has a filler byte in front, labelled "-1"), JMP init
        a.Org(0x0600);
        for (const char *p : {"open", "ok", "get", "put", "ok", "special"})
            a.Word(std::string(p) + "-1");
        a.OpL(JMP_ABS, "rts");
        a.Byte(0);
        auto Entry = [&](const std::string &sName) {
            a.Label(sName + "-1");
            a.Byte(NOP);
            a.Label(sName);
        };
        Entry("open");  // ptr = the buffer; for writing, end too
        a.Op(LDA_IMM, 0x00);
        a.Op(STA_ZP, kPtr);
        a.Op(LDA_IMM, kBuffer >> 8);
        a.Op(STA_ZP, kPtr + 1);
        a.Op(LDA_ZP, kIcax1z);
        a.Op(AND_IMM, 0x08);
        a.Branch(BEQ, "ok");
        a.Op(LDA_IMM, 0x00);
        a.Op(STA_ZP, kEnd);
        a.Op(LDA_IMM, kBuffer >> 8);
        a.Op(STA_ZP, kEnd + 1);
        Entry("ok");
        a.Op(LDY_IMM, 1);
        a.Label("rts");
        a.Op(RTS);
        Entry("special");
        a.Op(LDY_IMM, 146);
        a.Op(RTS);
        Entry("get");  // 136 at the end, else the next byte
        a.Op(LDA_ZP, kPtr);
        a.Op(CMP_ZP, kEnd);
        a.Op(LDA_ZP, kPtr + 1);
        a.Op(SBC_ZP, kEnd + 1);
        a.Branch(BCC, "byte");
        a.Op(LDY_IMM, 136);
        a.Op(RTS);
        a.Label("byte");
        a.Op(LDY_IMM, 0);
        a.Op(LDA_INDY, kPtr);
        a.Op(INC_ZP, kPtr);
        a.Branch(BNE, "got");
        a.Op(INC_ZP, kPtr + 1);
        a.Label("got");
        a.Op(LDY_IMM, 1);
        a.Op(RTS);
        Entry("put");  // store, advance, end = ptr
        a.Op(LDY_IMM, 0);
        a.Op(STA_INDY, kPtr);
        a.Op(INC_ZP, kPtr);
        a.Branch(BNE, "same");
        a.Op(INC_ZP, kPtr + 1);
        a.Label("same");
        a.Op(LDA_ZP, kPtr);
        a.Op(STA_ZP, kEnd);
        a.Op(LDA_ZP, kPtr + 1);
        a.Op(STA_ZP, kEnd + 1);
        a.Op(LDY_IMM, 1);
        a.Op(RTS);
        const uint16_t usEndOfCode = a.Here();
        const std::vector<uint8_t> &aImage = a.Image();
        for (uint16_t us = 0x0600; us < usEndOfCode; us++) Memory()[us] = aImage[us];
        Memory()[0xCD] = 0x00;
        Memory()[0xCE] = 0x30;  // empty
        for (uint16_t usEntry = 0x031A; usEntry < 0x033D; usEntry += 3) {
            if (Peek(usEntry) != 0) continue;
            Poke(usEntry, {'R', 0x00, 0x06});
            return;
        }
        FAIL() << "HATABS is full";
    }
    uint16_t End() const { return PeekWord(0xCD); }
};

TEST_F(BasicFileTest, TheDeviceWorksThroughBasicsIoStatements) {
    EXPECT_EQ(Command("OPEN #1,8,0,\"R:\":PUT #1,65"), "");
    EXPECT_EQ(Command("PUT #1,66:CLOSE #1"), "");
    EXPECT_EQ(End(), kBuffer + 2);
    EXPECT_EQ(Command("OPEN #1,4,0,\"R:\":GET #1,A"), "");
    EXPECT_EQ(Command("GET #1,B:?A;B"), "6566");
    EXPECT_EQ(Command("GET #1,A"), "ERROR- 136");
    EXPECT_EQ(Command("STATUS #1,S:?S:CLOSE #1"), "1");
}

TEST_F(BasicFileTest, SaveWritesTheTokenizedFormatAndLoadBringsItBack) {
    Program({"10 DIM A$(10):A$=\"SAVED\"", "20 PRINT A$;X", "30 FOR I=1 TO 2:NEXT I"});
    const std::string sList = Command("LIST");
    EXPECT_EQ(Command("SAVE \"R:\""), "");
    // the header: LOMEM, VNTP ... STARP, less LOMEM
    const uint16_t usLomem = PeekWord(0x80);
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(PeekWord(uint16_t(kBuffer + 2 * i)), PeekWord(uint16_t(0x80 + 2 * i)) - usLomem)
            << i;
    EXPECT_EQ(PeekWord(kBuffer + 2), 0x0100);
    // then the tables from VNTP up to STARP, byte for byte
    const uint16_t usVntp = PeekWord(0x82), usStarp = PeekWord(0x8C);
    ASSERT_EQ(End(), kBuffer + 14 + (usStarp - usVntp));
    EXPECT_EQ(memcmp(Memory() + kBuffer + 14, Memory() + usVntp, usStarp - usVntp), 0);
    // the names A$, X, I; the immediate line (STMCUR) is the SAVE itself
    const std::vector<uint8_t> aNames = {'A', '$' | 0x80, 'X' | 0x80, 'I' | 0x80, 0};
    EXPECT_EQ(std::vector<uint8_t>(Memory() + kBuffer + 14, Memory() + kBuffer + 19), aNames);
    const uint16_t usImm = uint16_t(kBuffer + 14 + PeekWord(kBuffer + 10) - 0x100);
    const std::vector<uint8_t> aImm = {0x00, 0x80, 10, 10, 0x19, 0x0F, 2, 'R', ':', 0x16};
    EXPECT_EQ(std::vector<uint8_t>(Memory() + usImm, Memory() + usImm + 10), aImm);

    Command("NEW");
    EXPECT_EQ(Command("LIST"), "");
    EXPECT_EQ(Command("LOAD \"R:\""), "");
    EXPECT_EQ(Command("LIST"), sList);
    EXPECT_EQ(Command("RUN"), "SAVED0");
    // RUN "file" loads and runs
    Command("NEW");
    EXPECT_EQ(Command("RUN \"R:\""), "SAVED0");
}

TEST_F(BasicFileTest, LoadRefusesWhatIsNotASaveFile) {
    Program({"10 PRINT 1"});
    Command("OPEN #1,8,0,\"R:\":PUT #1,1");
    Command("PUT #1,2:CLOSE #1");
    EXPECT_EQ(Command("LOAD \"R:\""), "ERROR- 21");
    EXPECT_EQ(Command("LIST"), "");  // a failed LOAD leaves no program
    // a header with the tables out of order
    Program({"10 PRINT 1"});
    Command("SAVE \"R:\"");
    Poke(kBuffer + 4, {0x00, 0x00});  // VNTD before VNTP
    EXPECT_EQ(Command("LOAD \"R:\""), "ERROR- 21");
}

TEST_F(BasicFileTest, ListToADeviceAndEnterBringTheTextBack) {
    Program({"10 REM LISTED", "20 FOR I=1 TO 3:PRINT I;:NEXT I", "30 PRINT \"END\""});
    const std::string sList = Command("LIST");
    EXPECT_EQ(Command("LIST \"R:\""), "");
    const std::string sFile(reinterpret_cast<const char *>(Memory()) + kBuffer, End() - kBuffer);
    EXPECT_EQ(sFile,
              "10 REM LISTED\x9B"
              "20 FOR I=1 TO 3:PRINT I;:NEXT I\x9B"
              "30 PRINT \"END\"\x9B");
    Command("NEW");
    Line("ENTER \"R:\"");
    RunFrames(30);
    EXPECT_EQ(Command("LIST"), sList);
    EXPECT_EQ(Command("LIST \"R:\",20"), "");
    EXPECT_EQ(End() - kBuffer, 32);
}

}  // namespace

namespace {

// --- on the built-in ROM's D:, as a person runs it -----------------------------------

// korvex-run -b on the folder "disk", the text typed from frame 60 on,
// the screen's text after lFrames.
korvex_test::ProgramRun RunOnDisk(const std::string &sTyped, int lFrames) {
    return korvex_test::RunProgramHere(korvex_test::KorvexRunPath(),
                                       {"-b", "disk", "--frames", std::to_string(lFrames), "--type",
                                        "60:" + sTyped, "--screen-text"},
                                       60);
}

// A program of 31 800 bytes: more than the 29 710 the built-in BASIC left
// when it took 16 KiB, less than the machine's 8 KiB BASIC leaves. ENTER
// takes it whole and runs the RUN at its end.
TEST(BasicOnDiskTest, AProgramLargerThanSixteenKilobytesOfBasicLeftFits) {
    korvex_test::TempWorkDir dir;
    ASSERT_EQ(mkdir("disk", 0755), 0);
    std::string sListing;
    for (int i = 1; i <= 300; i++)
        sListing += std::to_string(i * 10) + " REM " + std::string(100, 'X') + "\x9B";
    sListing += "32000 PRINT \"FI\";\"TS\";FRE(0)\x9BRUN\x9B";
    korvex_test::WriteFile("disk/big.lst", std::vector<uint8_t>(sListing.begin(), sListing.end()));
    const korvex_test::ProgramRun run = RunOnDisk("ENTER \"D:BIG.LST\"\\n", 1500);
    ASSERT_EQ(run.lStatus, 0) << run.sErr;
    EXPECT_THAT(run.sOut, testing::HasSubstr("\n  FITS6086\n")) << run.sOut;
}

TEST(BasicOnDiskTest, SaveLoadListEnterNoteAndPointOnAHostFolder) {
    korvex_test::TempWorkDir dir;
    ASSERT_EQ(mkdir("disk", 0755), 0);
    korvex_test::ProgramRun run =
        RunOnDisk("10 PRINT \"ON DISK\"\\nSAVE \"D:PROG.BAS\"\\nLIST \"D:PROG.LST\"\\n", 900);
    ASSERT_EQ(run.lStatus, 0) << run.sErr;
    const std::string sSaved = korvex_test::ReadWholeFile("disk/prog.bas");
    // header: LOMEM 0, VNTP $0100, VNTD $0100 (no names), VVTP $0101,
    // STMTAB $0101, STMCUR, STARP; then the $00 and the lines
    ASSERT_GE(sSaved.size(), 14u);
    EXPECT_EQ(sSaved.substr(0, 10), std::string("\0\0\0\1\0\1\1\1\1\1", 10));
    const size_t lStarp = uint8_t(sSaved[12]) | uint8_t(sSaved[13]) << 8;
    EXPECT_EQ(sSaved.size(), 14 + lStarp - 0x100);
    EXPECT_EQ(sSaved.substr(14, 16), std::string("\0\x0A\0\x0F\x0F\x20\x0F\x07ON DISK\x16", 16));
    EXPECT_EQ(korvex_test::ReadWholeFile("disk/prog.lst"), "10 PRINT \"ON DISK\"\x9B");

    run = RunOnDisk("LOAD \"D:PROG.BAS\"\\nRUN\\nNEW\\nENTER \"D:PROG.LST\"\\nLIST\\n", 900);
    ASSERT_EQ(run.lStatus, 0) << run.sErr;
    EXPECT_THAT(run.sOut, testing::HasSubstr("  RUN\n  ON DISK\n"));
    EXPECT_THAT(run.sOut, testing::HasSubstr("  LIST\n  10 PRINT \"ON DISK\"\n"));

    // NOTE keeps a place in the file, POINT goes back to it
    run = RunOnDisk(
        "OPEN #1,4,0,\"D:PROG.LST\":GET #1,A\\nNOTE #1,S,B:GET #1,C:POINT #1,S,B\\n"
        "GET #1,D:CLOSE #1:?A;C;D\\n",
        900);
    EXPECT_THAT(run.sOut, testing::HasSubstr("\n  494848\n")) << run.sOut;
}

TEST_F(BasicTest, ByeAndDosGoToTheMonitor) {
    for (const char *pStatement : {"BYE", "DOS"}) {
        OpenMachineQuietly(1);
        RunFrames(60);
        ASSERT_EQ(Rows(), std::vector<std::string>({"READY"}));
        Type(std::string(pStatement) + "\n");
        RunFrames(60);
        EXPECT_THAT(ScreenText(), testing::HasSubstr("Monitor: type ? for its commands."))
            << pStatement << "\n"
            << ScreenText();
    }
}

TEST_F(BasicTest, ClrAndNewForgetWhatTheyShould) {
    Program({"10 DIM A$(3):A$=\"ABC\":X=5"});
    Command("RUN");
    EXPECT_EQ(Command("?X;A$"), "5ABC");
    EXPECT_EQ(Command("CLR:?X"), "0");
    EXPECT_EQ(Command("?A$"), "ERROR-  9");
    EXPECT_EQ(Command("LIST"), "10 DIM A$(3):A$=\"ABC\":X=5");
    Command("NEW");
    EXPECT_EQ(Command("LIST"), "");
    EXPECT_EQ(PeekWord(0x84), PeekWord(0x82));  // no names left
    EXPECT_EQ(Command("CLOAD"), "ERROR- 138");
}

}  // namespace

namespace {

// --- the errors of limits ---------------------------------------------------------------

TEST_F(BasicTest, ErrorsOfMemoryAndDepth) {
    EXPECT_EQ(Command("DIM A(10000)"), "ERROR-  2");
    Program({"10 GOSUB 10"});  // the run-time stack runs into MEMTOP
    EXPECT_EQ(Command("RUN"), "ERROR-  2 AT LINE 10");
    // 40 brackets nest deeper than the expression stack allows; 20 do not
    Program({"10 ?" + std::string(20, '(') + "7" + std::string(20, ')'),
             "20 ?" + std::string(40, '(') + "1" + std::string(40, ')')});
    EXPECT_EQ(Command("RUN"), "7\nERROR- 10 AT LINE 20");
    // a line of 40 constants needs more than the 255 bytes of a tokenized line
    std::string sLong = "10 ?1";
    for (int i = 0; i < 39; i++) sLong += "+1";
    Type(sLong + "\n");
    RunFrames(20);
    EXPECT_THAT(Screen(), testing::HasSubstr("\nERROR- 14\n")) << Screen();
}

TEST_F(BasicTest, TooManyVariables) {
    Command("NEW");
    std::string sLine;
    for (int i = 0; i < 129; i++) {
        sLine += (sLine.empty() ? "" : ":") + std::string("V") + std::to_string(i) + "=1";
        if (i % 10 == 9 || i == 128) {
            Line(std::to_string(10 + i) + " " + sLine);
            sLine.clear();
        }
    }
    RunFrames(50);  // the last line: eight new names moving the tables up each time
    EXPECT_THAT(Screen(), testing::HasSubstr("ERROR-  4")) << Screen();
    EXPECT_EQ(PeekWord(0x88) - PeekWord(0x86), 128 * 8);  // 128 value entries
}

TEST_F(BasicTest, ReturnToADeletedLine) {
    Program({"10 GOSUB 100", "20 END", "100 STOP", "110 RETURN"});
    EXPECT_EQ(Command("RUN"), "STOPPED AT LINE 100");
    Line("10");
    EXPECT_EQ(Command("CONT"), "ERROR- 15 AT LINE 110");
}

TEST_F(BasicTest, InputOfANonNumberIsError8) {
    Program({"10 INPUT A"});
    Type("RUN\n");
    RunFrames(20);
    Type("X\n");
    RunFrames(20);
    EXPECT_THAT(Screen(), testing::HasSubstr("?X\nERROR-  8 AT LINE 10\n")) << Screen();
}

TEST_F(BasicFileTest, LoadOfAProgramTooBigIsError19) {
    Program({"10 PRINT 1"});
    Command("SAVE \"R:\"");
    Poke(kBuffer + 12, {0x00, 0xA0});  // STARP $A000 above LOMEM
    EXPECT_EQ(Command("LOAD \"R:\""), "ERROR- 19");
}

}  // namespace

namespace {

TEST_F(BasicFileTest, PrintAndInputThroughAChannel) {
    Program({"10 DIM A$(10)", "20 OPEN #2,8,0,\"R:\":PRINT #2;\"AB\";1:PRINT #2,3:CLOSE #2",
             "30 OPEN #2,4,0,\"R:\":INPUT #2,A$:INPUT #2;B:CLOSE #2", "40 PRINT A$;\" \";B+1"});
    EXPECT_EQ(Command("RUN"), "AB1 4");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(Memory()) + kBuffer, End() - kBuffer),
              "AB1\x9B"
              "3\x9B");
}

TEST_F(BasicTest, UsrCallsMachineCodeWithItsArguments) {
    // PLA (count), PLA, STA $D5 (high), PLA, STA $D4 (low), then the next
    // argument popped and dropped; RTS: USR gives back the first argument
    Program({"10 FOR I=0 TO 11:READ B:POKE 1536+I,B:NEXT I",
             "20 DATA 104,104,133,213,104,133,212,104,104,96,0,0",
             "30 PRINT USR(1536,300,7);\" \";USR(ADR(\"X\")*0+1536,65535,1)"});
    EXPECT_EQ(Command("RUN"), "300 65535");
    Program({"10 DIM A$(5),B$(5)", "20 PRINT ADR(A$)-PEEK(140)-256*PEEK(141);ADR(B$)-ADR(A$)"});
    EXPECT_EQ(Command("RUN"), "05");
}

// USR passes every argument, up to its 32, in order, while the statement
// around it keeps its own bytes: a string assignment's target (B$) and
// what a stray write through it would hit (page zero from $09). The routine
// at $0600 pops the count (its result) and copies the pairs it pops, high
// byte over low, to $0680.
TEST_F(BasicTest, UsrPassesManyArgumentsAndLeavesTheStatementsBytes) {
    Poke(0x0600, {0x68, 0x85, 0xD4, 0xA2, 0x00, 0x0A, 0xA8, 0xF0, 0x08, 0x68, 0x9D,
                  0x80, 0x06, 0xE8, 0x88, 0xD0, 0xF8, 0xA9, 0x00, 0x85, 0xD5, 0x60});
    // 32 arguments as constants make a line longer than a tokenized line
    // can be (7 bytes each): they come from variables, which READ sets.
    std::vector<std::string> aNames;
    std::vector<uint16_t> aValues;
    for (char c = 'A'; c <= 'Z'; c++) aNames.push_back(std::string(1, c));
    for (char c = 'A'; c <= 'G'; c++) aNames.push_back(std::string(1, c) + "1");
    for (uint16_t us = 1; us <= 31; us++) aValues.push_back(us);
    aValues.push_back(0x1234);
    aValues.push_back(7);
    const auto Join = [](const auto &a, size_t lCount) {
        std::ostringstream s;
        for (size_t i = 0; i < lCount; i++) s << "," << a[i];
        return s.str();
    };
    const std::vector<uint16_t> aAll(aValues.begin(), aValues.begin() + 32);
    struct Case {
        std::string sCall;
        std::vector<uint16_t> aPopped;  // none: the routine is not called
        std::string sOut;
    };
    const Case aCases[] = {
        {"USR(1536,1,2,3,4,5,6,7,8,9)", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "9/1"},
        {"USR(1536" + Join(aNames, 32) + ")", aAll, "32/2"},
        // an argument that calls USR itself
        {"USR(1536,1,USR(1536,2,3),4)", {1, 2, 4}, "3/1"},
        {"USR(1536" + Join(aNames, 33) + ")", {}, "ERROR-  3 AT LINE 20"},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.sCall);
        Program({"10 DIM B$(10)", "11 READ " + Join(aNames, 33).substr(1),
                 "12 DATA " + Join(aValues, 33).substr(1), "20 B$=STR$(" + c.sCall + ")",
                 "30 PRINT B$;\"/\";LEN(B$)"});
        for (uint16_t us = 0x0680; us < 0x06C0; us++) Memory()[us] = 0xEE;
        const std::vector<uint8_t> aZero(Memory() + 0x09, Memory() + 0x10);
        EXPECT_EQ(Command("RUN"), c.sOut);
        std::vector<uint8_t> aPairs(64, 0xEE);
        for (size_t i = 0; i < c.aPopped.size(); i++) {
            aPairs[2 * i] = uint8_t(c.aPopped[i] >> 8);
            aPairs[2 * i + 1] = uint8_t(c.aPopped[i]);
        }
        EXPECT_EQ(std::vector<uint8_t>(Memory() + 0x0680, Memory() + 0x06C0), aPairs);
        EXPECT_EQ(std::vector<uint8_t>(Memory() + 0x09, Memory() + 0x10), aZero);
    }
}

TEST_F(BasicTest, StickAndStrigReadTheJoystick) {
    EXPECT_EQ(Command("?STICK(0);STRIG(0);PTRIG(1)"), "1511");
    Key(SDLK_LEFT, true);
    RunFrames(3);
    EXPECT_EQ(Command("?STICK(0)"), "11");
    Key(SDLK_LEFT, false);
    EXPECT_EQ(Command("?STICK(9)"), "ERROR-  3");
}

TEST_F(BasicTest, XioFillsAShape) {
    // a box outline in graphics 5, then FILL (XIO 18) from its bottom right
    // corner up its left side fills it with colour 3
    Program({"10 GRAPHICS 5:COLOR 1:PLOT 10,10:DRAWTO 20,10:DRAWTO 20,20:DRAWTO 10,20",
             "20 POSITION 10,10:POKE 765,3:XIO 18,#6,0,0,\"S:\"",
             "30 LOCATE 15,15,A:LOCATE 25,15,B", "40 PRINT A;B"});
    Type("RUN\n");
    RunFrames(100);
    EXPECT_EQ(Rows(), std::vector<std::string>({"30", "", "READY"}));  // the text window
}

}  // namespace
