// Main-loop event handling: quitting, Escape, F12, and what reaches the
// machine's keyboard handler.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/common/events.h"

namespace {

// Feeds made-up SDL events to the main-loop handler and checks its return value, the verbose flag
// and what it hands on. RecordKeyboard stands in for the machine's keyboard handler and appends to
// this shared list, so a test that reads the list must clear it first.
std::vector<SDL_Event> m_aPassed;

// Stores a copy, as the pointer refers to the caller's local event. The context is ignored, which
// lets the tests pass null.
void RecordKeyboard(_6502_Context *, SDL_Event *pEvent) { m_aPassed.push_back(*pEvent); }

SDL_Event Key(Uint8 type, SDLKey sym) {
    SDL_Event event = {};
    event.type = type;
    event.key.type = type;
    event.key.keysym.sym = sym;
    return event;
}

// One event and its expected results. cVerboseAfter assumes the flag started at 0.
struct EventCase {
    const char *pName;
    SDL_Event event;
    bool bQuits;
    bool bPassed;
    uint8_t cVerboseAfter;
};

SDL_Event Quit() {
    SDL_Event event = {};
    event.type = SDL_QUIT;
    return event;
}

SDL_Event Mouse() {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    return event;
}

TEST(Events, Table) {
    const EventCase aCases[] = {
        {"window close", Quit(), true, false, 0},
        {"Escape press", Key(SDL_KEYDOWN, SDLK_ESCAPE), true, false, 0},
        {"Escape release", Key(SDL_KEYUP, SDLK_ESCAPE), false, true, 0},
        {"F12 press", Key(SDL_KEYDOWN, SDLK_F12), false, true, 1},
        {"F12 release", Key(SDL_KEYUP, SDLK_F12), false, true, 0},
        {"A press", Key(SDL_KEYDOWN, SDLK_a), false, true, 0},
        {"A release", Key(SDL_KEYUP, SDLK_a), false, true, 0},
        {"mouse motion", Mouse(), false, true, 0},
    };
    for (const EventCase &c : aCases) {
        SCOPED_TRACE(c.pName);
        m_aPassed.clear();
        uint8_t cVerbose = 0;
        SDL_Event event = c.event;
        EXPECT_EQ(KorvexHandleEvent(nullptr, &event, &cVerbose, RecordKeyboard), c.bQuits);
        EXPECT_EQ(cVerbose, c.cVerboseAfter);
        // This has to be an ASSERT: the check below reads element 0, which does not exist if
        // nothing was passed on.
        ASSERT_EQ(m_aPassed.size(), c.bPassed ? 1u : 0u);
        if (c.bPassed) {
            EXPECT_EQ(m_aPassed[0].type, c.event.type);
        }
    }
}

TEST(Events, VerboseIsNeverLeft) {
    uint8_t cVerbose = 0;
    SDL_Event f12 = Key(SDL_KEYDOWN, SDLK_F12);
    SDL_Event a = Key(SDL_KEYDOWN, SDLK_a);
    SDL_Event f12Up = Key(SDL_KEYUP, SDLK_F12);
    KorvexHandleEvent(nullptr, &f12, &cVerbose, RecordKeyboard);
    KorvexHandleEvent(nullptr, &a, &cVerbose, RecordKeyboard);
    KorvexHandleEvent(nullptr, &f12Up, &cVerbose, RecordKeyboard);
    EXPECT_EQ(cVerbose, 1);
    // Pressing F12 sets the flag and does not toggle it, so it stays 1.
    KorvexHandleEvent(nullptr, &f12, &cVerbose, RecordKeyboard);  // a second F12
    EXPECT_EQ(cVerbose, 1);
}

}  // namespace
