// The game controllers through their event handler, with synthetic SDL
// events (no device is opened), read back through the machine's registers.
#include <gtest/gtest.h>

#include <string>

#include "chips/registers.h"
#include "frontend/common/controllers.h"
#include "support/machine_fixture.h"

namespace {

// Builds SDL events by hand and passes them to the controllers' handler, then compares PORTA, the
// triggers, CONSOL, KBCODE and the paddle registers with the expected levels. The fixture's Start
// boots the machine and sets up the controllers; Send then delivers one event and tells whether
// the handler took it. Lines, triggers and console keys read 0 while pushed, so expected values
// are the released value minus the held bits. The settings parser and the paddle conversions are
// also called directly, without events.
SDL_Event Axis(uint8_t cStick, uint8_t cAxis, int16_t sValue) {
    SDL_Event event = {};
    event.type = SDL_JOYAXISMOTION;
    event.jaxis = {SDL_JOYAXISMOTION, cStick, cAxis, sValue};
    return event;
}

SDL_Event Hat(uint8_t cStick, uint8_t cValue) {
    SDL_Event event = {};
    event.type = SDL_JOYHATMOTION;
    // The struct overlays the union's type member, so the type is given again here, or this
    // assignment would overwrite it. The third value is the hat number, fixed at 0.
    event.jhat = {SDL_JOYHATMOTION, cStick, 0, cValue};
    return event;
}

SDL_Event Button(uint8_t cStick, uint8_t cButton, bool bDown) {
    SDL_Event event = {};
    // The type and the pressed state must agree. Both are made Uint8 beforehand because the braces
    // below accept no narrowing from a value chosen at run time.
    const Uint8 type = bDown ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.type = type;
    event.jbutton = {type, cStick, cButton, Uint8(bDown ? SDL_PRESSED : SDL_RELEASED)};
    return event;
}

SDL_Event HostKey(SDLKey eKey, bool bDown) {
    SDL_Event event = {};
    event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    // Only the key symbol is filled in; modifiers and the character stay zero, so a key is
    // recognised by its symbol alone.
    event.key.keysym.sym = eKey;
    return event;
}

SDL_Event MouseAt(uint16_t sX) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.type = SDL_MOUSEMOTION;
    // Only x is set, as the paddles follow the horizontal position; y stays 0.
    event.motion.x = sX;
    return event;
}

SDL_Event MouseButton(uint8_t cButton, bool bDown) {
    SDL_Event event = {};
    event.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.type = event.type;
    event.button.button = cButton;
    return event;
}

// Holds one set of controllers for the booted machine. Start must come before the first Send,
// because m_controllers has no initial value of its own.
class ControllersTest : public korvex_test::MachineTest {
protected:
    void Start(const KorvexControllerSettings &settings = KorvexDefaultControllerSettings()) {
        Boot();
        // Bit 2 of PACTL selects the port's data; with it clear, the same address would give the
        // direction register.
        Write(kPACTL, 0x3C);  // PORTA reads the ports
        // 672 is the window width for mouse paddles, so x runs from 0 to 671.
        KorvexControllers_Init(&m_controllers, settings, 672);
    }
    // True means the controllers took the event, false that it is left to the caller.
    bool Send(const SDL_Event &event) {
        return KorvexControllers_HandleEvent(&m_controllers, Context(), &event);
    }
    KorvexControllers m_controllers;
};

// One event with the levels expected after it, starting from everything released.
struct LineCase {
    const char *pName;
    SDL_Event event;
    // Stick 0 has bits 0-3 and stick 1 bits 4-7, each in the order up, down, left, right. Keypad 3
    // pushes stick 1 down and right: 0xFF - 0x20 - 0x80 = 0x5F.
    uint8_t cPortA;  // PORTA after the event
    // 0 while the trigger is held, 1 when released.
    uint8_t cTrig0;
    uint8_t cTrig1;
};

// The rows cover the default mapping and events that must change nothing: a value inside the dead
// zone, an unmapped axis, a third device. The dead zone lies between the two small values used, as
// -8000 is ignored and -9000 pushes up.
TEST_F(ControllersTest, EachEventOnItsOwn) {
    // clang-format off
    const LineCase aCases[] = {
        {"stick 0 axis 0 left", Axis(0, 0, -32768), 0xFB, 1, 1},
        {"stick 0 axis 0 right", Axis(0, 0, 20000), 0xF7, 1, 1},
        {"stick 0 axis 1 up", Axis(0, 1, -9000), 0xFE, 1, 1},
        {"stick 0 axis 1 down", Axis(0, 1, 32767), 0xFD, 1, 1},
        {"inside the dead zone", Axis(0, 0, -8000), 0xFF, 1, 1},
        {"axis 2 does nothing by default", Axis(0, 2, -32768), 0xFF, 1, 1},
        {"stick 1 axis 0 left", Axis(1, 0, -32768), 0xBF, 1, 1},
        {"stick 1 axis 1 up", Axis(1, 1, -32768), 0xEF, 1, 1},
        {"stick 0 hat up and right", Hat(0, SDL_HAT_RIGHTUP), 0xF6, 1, 1},
        {"stick 1 hat down and left", Hat(1, SDL_HAT_LEFTDOWN), 0x9F, 1, 1},
        {"stick 0 button 0", Button(0, 0, true), 0xFF, 0, 1},
        {"stick 0 button 7", Button(0, 7, true), 0xFF, 0, 1},
        {"stick 1 button 3", Button(1, 3, true), 0xFF, 1, 0},
        {"keypad 8", HostKey(SDLK_KP8, true), 0xEF, 1, 1},
        {"keypad 3", HostKey(SDLK_KP3, true), 0x5F, 1, 1},
        {"keypad 0", HostKey(SDLK_KP0, true), 0xFF, 1, 0},
        {"arrow left", HostKey(SDLK_LEFT, true), 0xFB, 1, 1},
        {"left Alt", HostKey(SDLK_LALT, true), 0xFF, 0, 1},
        {"a third device", Axis(2, 0, -32768), 0xFF, 1, 1},
    };
    // clang-format on
    Start();
    for (const LineCase &c : aCases) {
        SCOPED_TRACE(c.pName);
        KorvexControllers_Init(&m_controllers, KorvexDefaultControllerSettings(), 672);
        // The last case may have left lines pushed in the machine, which a fresh controller state
        // does not show, so the registers are put back to released by hand.
        Memory()[kPORTA] = 0xFF;
        Memory()[kTRIG0] = Memory()[kTRIG1] = 1;
        // Holds for the rows without effect as well: a joystick event counts as taken even if it
        // moves no line.
        EXPECT_TRUE(Send(c.event));
        EXPECT_EQ(Read(kPORTA), c.cPortA);
        EXPECT_EQ(Read(kTRIG0), c.cTrig0);
        EXPECT_EQ(Read(kTRIG1), c.cTrig1);
    }
}

// Key, axis and hat can push the same line, and it is released only when the last of them lets go.
// The same goes for several buttons and the Alt key on one trigger. A handler that simply set the
// line on each release would fail here.
TEST_F(ControllersTest, ALineStaysPushedWhileAnySourceHoldsIt) {
    Start();
    Send(HostKey(SDLK_LEFT, true));
    Send(Axis(0, 0, -32768));
    Send(Hat(0, SDL_HAT_LEFT));
    EXPECT_EQ(Read(kPORTA), 0xFB);
    Send(HostKey(SDLK_LEFT, false));
    Send(Axis(0, 0, 0));
    EXPECT_EQ(Read(kPORTA), 0xFB) << "the hat still holds left";
    Send(Hat(0, SDL_HAT_CENTERED));
    EXPECT_EQ(Read(kPORTA), 0xFF);

    Send(Button(0, 0, true));
    Send(Button(0, 1, true));
    Send(HostKey(SDLK_LALT, true));
    Send(Button(0, 0, false));
    Send(HostKey(SDLK_LALT, false));
    EXPECT_EQ(Read(kTRIG0), 0) << "button 1 still holds the trigger";
    Send(Button(0, 1, false));
    EXPECT_EQ(Read(kTRIG0), 1);
    // Stick 1's keypad and stick 0's pad do not meet.
    Send(HostKey(SDLK_KP4, true));
    Send(Axis(0, 0, 32767));
    // Stick 1 left (0x40) and stick 0 right (0x08) are both held: 0xFF - 0x48 = 0xB7. Letting go
    // of the key gives back only 0x40, hence 0xF7.
    EXPECT_EQ(Read(kPORTA), 0xB7);
    Send(HostKey(SDLK_KP4, false));
    EXPECT_EQ(Read(kPORTA), 0xF7);
}

// Settings go through the same name and value parser as a user's, and are complete before Start
// hands them to the controllers.
TEST_F(ControllersTest, MappedButtonsAndAxes) {
    KorvexControllerSettings settings = KorvexDefaultControllerSettings();
    std::string sError;
    const char *aSettings[][2] = {
        {"joy0_button1", "start"},   {"joy0_button2", "space"},   {"joy0_button3", "none"},
        {"joy1_button0", "option"},  {"joy0_axis2", "paddle0"},   {"joy1_axis0", "paddle3"},
        {"joy0_button4", "paddle1"}, {"joy1_button1", "paddle2"}, {"dead_zone", "100"},
    };
    for (const auto &setting : aSettings) {
        ASSERT_EQ(KorvexControllerSetting(&settings, setting[0], setting[1], &sError),
                  KorvexSettingResult::kTaken)
            << setting[0];
    }
    Start(settings);

    Send(Button(0, 1, true));
    // START is bit 0 and OPTION bit 2 of CONSOL: 0x07 becomes 0x06 with START held, then 0x02 with
    // both.
    EXPECT_EQ(Read(kCONSOL) & 0x07, 0x06) << "START held";
    EXPECT_EQ(Read(kTRIG0), 1);
    Send(Button(1, 0, true));
    EXPECT_EQ(Read(kCONSOL) & 0x07, 0x02) << "START and OPTION held";
    Send(Button(0, 1, false));
    Send(Button(1, 0, false));
    EXPECT_EQ(Read(kCONSOL) & 0x07, 0x07);

    Send(Button(0, 2, true));
    EXPECT_EQ(Read(kKBCODE), 0x21) << "the space bar";
    Send(Button(0, 3, true));
    EXPECT_EQ(Read(kTRIG0), 1) << "a button mapped to nothing";

    Send(Button(0, 4, true));
    Send(Button(1, 1, true));
    // Paddle buttons use the joystick lines left and right: paddles 0 and 1 on bits 2 and 3,
    // paddles 2 and 3 on bits 6 and 7. Here 0xFF - 0x08 - 0x40 = 0xB7.
    EXPECT_EQ(Read(kPORTA), 0xB7) << "paddle 1's button on bit 3, paddle 2's on bit 6";

    Send(Axis(0, 2, -32768));
    EXPECT_EQ(Read(kPOT0), 228);
    Send(Axis(1, 0, 32767));
    EXPECT_EQ(Read(kPOT3), 1);
    EXPECT_EQ(Read(kPORTA), 0xB7) << "an axis that is a paddle moves no line";
    Send(Axis(0, 0, -200));
    // -200 would rest inside the default dead zone; with 100 it pushes left, and 0xB7 loses bit 2
    // to give 0xB3. The paddle buttons are still held.
    EXPECT_EQ(Read(kPORTA), 0xB3) << "beyond the dead zone of 100";
}

// Separates a known name with a bad value from a name that does not exist.
TEST_F(ControllersTest, BadControllerSettingsAreRefused) {
    KorvexControllerSettings settings = KorvexDefaultControllerSettings();
    std::string sError;
    EXPECT_EQ(KorvexControllerSetting(&settings, "joy0_button0", "fire", &sError),
              KorvexSettingResult::kBadValue);
    // The message must list the words allowed, of which "trigger" is one.
    EXPECT_NE(sError.find("trigger"), std::string::npos) << sError;
    // A refused value leaves the earlier mapping in place.
    EXPECT_EQ(settings.aaButtons[0][0], kKorvexButtonTrigger);
    // Each name just misses a valid form: a stick, button or axis number past the last, a leading
    // zero, a missing number or a missing underscore.
    for (const char *pName : {"joy2_button0", "joy0_button32", "joy0_axis8", "joy0_button01",
                              "joy0_button", "joy_button0", "deadzone"}) {
        EXPECT_EQ(KorvexControllerSetting(&settings, pName, "none", &sError),
                  KorvexSettingResult::kUnknownName)
            << pName;
    }
    // 40000 is beyond 32767, the furthest an SDL axis goes.
    EXPECT_EQ(KorvexControllerSetting(&settings, "dead_zone", "40000", &sError),
              KorvexSettingResult::kBadValue);
    EXPECT_EQ(KorvexControllerSetting(&settings, "mouse_paddles", "maybe", &sError),
              KorvexSettingResult::kBadValue);
}

TEST_F(ControllersTest, KeypadStickOffLeavesTheKeypadAlone) {
    KorvexControllerSettings settings = KorvexDefaultControllerSettings();
    settings.bKeypadStick = false;
    Start(settings);
    // False leaves the key to the caller, so it can still act as an ordinary key.
    EXPECT_FALSE(Send(HostKey(SDLK_KP8, true)));
    EXPECT_EQ(Read(kPORTA), 0xFF);
    EXPECT_FALSE(Send(HostKey(SDLK_a, true))) << "typing keys are never taken";
}

TEST_F(ControllersTest, MousePaddles) {
    Start();
    EXPECT_FALSE(Send(MouseAt(10))) << "off by default";
    EXPECT_FALSE(Send(MouseButton(SDL_BUTTON_LEFT, true)));
    EXPECT_EQ(Read(kPORTA), 0xFF);

    KorvexControllerSettings settings = KorvexDefaultControllerSettings();
    settings.bMousePaddles = true;
    // Set up again on the same running machine; only the settings change.
    KorvexControllers_Init(&m_controllers, settings, 672);
    const struct {
        uint16_t sX;
        uint8_t cValue;
    } aPositions[] = {{0, 228}, {671, 1}, {800, 1}, {336, 114}, {168, 171}};
    // Values fall from 228 at the left edge to 1 at the right. A quarter of the way, x = 168,
    // gives 228 - 57 = 171, and half way 228 - 114 = 114; 800 is past the window and stays at 1.
    // One mouse position drives both paddles.
    for (const auto &position : aPositions) {
        SCOPED_TRACE(position.sX);
        EXPECT_TRUE(Send(MouseAt(position.sX)));
        EXPECT_EQ(Read(kPOT0), position.cValue);
        EXPECT_EQ(Read(kPOT1), position.cValue);
    }
    Send(MouseButton(SDL_BUTTON_LEFT, true));
    EXPECT_EQ(Read(kPORTA), 0xFB) << "paddle 0's button";
    Send(MouseButton(SDL_BUTTON_RIGHT, true));
    EXPECT_EQ(Read(kPORTA), 0xF3) << "and paddle 1's";
    Send(MouseButton(SDL_BUTTON_LEFT, false));
    Send(MouseButton(SDL_BUTTON_RIGHT, false));
    EXPECT_EQ(Read(kPORTA), 0xFF);
}

TEST(ControllerValues, PaddleValuesCoverTheRangeInOrder) {
    EXPECT_EQ(KorvexAxisPaddleValue(-32768), 228);
    EXPECT_EQ(KorvexAxisPaddleValue(32767), 1);
    // One above the largest value, so the first comparison passes. After that no value may exceed
    // the one before it.
    uint8_t cLast = 229;
    // The counter is 32 bits wide because the last step goes past 32767, which a 16-bit counter
    // could not hold to end the loop.
    for (int32_t lValue = -32768; lValue <= 32767; lValue += 97) {
        const uint8_t cValue = KorvexAxisPaddleValue(lValue);
        ASSERT_LE(cValue, cLast) << lValue;
        cLast = cValue;
    }
    cLast = 229;
    // Starts left of the window and ends beyond its right edge at 671, so positions outside must
    // also stay in range and in order.
    for (int x = -5; x < 700; x++) {
        const uint8_t cValue = KorvexMousePaddleValue(x, 672);
        ASSERT_GE(cValue, 1);
        ASSERT_LE(cValue, cLast) << x;
        cLast = cValue;
    }
    EXPECT_EQ(KorvexMousePaddleValue(5, 1), 228) << "a window too small to move in";
}

}  // namespace
