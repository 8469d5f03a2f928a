// The window program's F9 / F10: the state file's name, and the keys saving
// and loading the machine through it, with the caption's message.
#include "frontend/korvex/state_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/save_state.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

// The directory is dropped, ".x" is added for the full machine, and ".kst" ends the name:
// "/abs/game.xex" becomes "game.xex", then "game.xex.x.kst". A path with no file name in it (null,
// "folder/" or "..") falls back to "korvex". The ".x" keeps the two machines' states of one disk
// apart.
TEST(StateKeysTest, StateFileIsNamedAfterTheFileStarted) {
    struct Case {
        const char *pPath;
        bool bFull;
        const char *pName;
    };
    const Case aCases[] = {
        {"demo.atr", false, "demo.atr.kst"},
        {"games/demo.atr", false, "demo.atr.kst"},
        {"/abs/game.xex", true, "game.xex.x.kst"},
        {"d1.atr", true, "d1.atr.x.kst"},
        {"folder/", false, "korvex.kst"},
        {nullptr, true, "korvex.x.kst"},
        {"..", false, "korvex.kst"},
    };
    for (const Case &c : aCases) {
        EXPECT_EQ(KorvexStateFileName(c.pPath, c.bFull), c.pName) << (c.pPath ? c.pPath : "null");
    }
}

class StateKeysMachineTest : public korvex_test::MachineTest {
protected:
    bool Press(SDLKey eKey, std::string *pMessage, uint8_t cType = SDL_KEYDOWN) {
        SDL_Event event;
        // Clears the whole event first, so that the fields not set here, such as the modifiers,
        // are zero and not stack contents.
        memset(&event, 0, sizeof event);
        event.type = cType;
        event.key.keysym.sym = eKey;
        return KorvexHandleStateKey(Context(), &event, "demo.kst", pMessage);
    }
};

// The order matters: the load is tried first while demo.kst does not exist, then the save creates
// it, and the later loads read that same file.
TEST_F(StateKeysMachineTest, F9SavesAndF10LoadsBack) {
    OpenMachineQuietly(0, nullptr);
    RunFrames(10);
    std::string sMessage;
    EXPECT_FALSE(Press(SDLK_F9, &sMessage, SDL_KEYUP)) << "a release does nothing";
    EXPECT_FALSE(Press(SDLK_F8, &sMessage));
    EXPECT_EQ(sMessage, "");
    testing::internal::CaptureStderr();
    // True means the key was one of the two, not that the load worked. The failure is told through
    // the message and, with a "korvex: " prefix, on standard error.
    EXPECT_TRUE(Press(SDLK_F10, &sMessage));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "korvex: state not loaded: demo.kst: not found\n");
    EXPECT_EQ(sMessage, "state not loaded: demo.kst: not found");

    EXPECT_TRUE(Press(SDLK_F9, &sMessage));
    EXPECT_EQ(sMessage, "state saved to demo.kst");
    // No frame runs between the key and this call, so the file must hold exactly these bytes.
    const std::vector<uint8_t> aSaved = AtariSaveState(Context());
    const std::string sFile = korvex_test::ReadWholeFile("demo.kst");
    EXPECT_EQ(std::vector<uint8_t>(sFile.begin(), sFile.end()), aSaved);
    // Moves the machine on from the saved moment, so that the load has something to undo.
    RunFrames(10);
    EXPECT_TRUE(Press(SDLK_F10, &sMessage));
    EXPECT_EQ(sMessage, "state loaded from demo.kst");
    EXPECT_EQ(AtariSaveState(Context()), aSaved);

    // The full machine refuses the default machine's state and goes on.
    OpenMachineQuietly(kAtariFlagFullMachine, nullptr);
    // demo.kst still holds the default machine's state. The capture only keeps the expected error
    // out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Press(SDLK_F10, &sMessage));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(sMessage,
              "state not loaded: demo.kst: is a state of the default machine, and this is the "
              "full machine (-x): start without -x");
    RunFrames(1);
}

}  // namespace
