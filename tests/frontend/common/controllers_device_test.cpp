// A gamepad through SDL's joystick API: a virtual device made with the
// kernel's uinput, found and opened by the controllers as stick 0 or 1, its
// stick and button read back through the machine's registers. Where uinput
// cannot be used (no /dev/uinput, no permission, no device node appearing)
// the test is skipped and says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "chips/registers.h"
#include "frontend/common/controllers.h"
#include "machine/keyboard.h"
#include "support/machine_fixture.h"

namespace {

// Checks the joystick path end to end: bytes written to uinput become kernel events, SDL reads
// them from the pad's event node, and the controllers turn them into PORTA and trigger levels that
// the test reads through the machine. VirtualPad owns the kernel device, and the fixture owns the
// controllers and pumps SDL's queue into them. The order matters: the node must exist before SDL
// is told its path, and the controllers must have opened the pad before input is sent. This name
// ties both ends together, since the test finds its pad among SDL's joysticks by it.
constexpr const char *kPadName = "Korvex test pad";

// The virtual device: one stick of 0-255 and two buttons.
class VirtualPad {
public:
    // Returns an empty text when made, else why not.
    std::string Make() {
        m_lFd = open("/dev/uinput", O_WRONLY | O_NONBLOCK);
        if (m_lFd < 0) return std::string("cannot open /dev/uinput: ") + strerror(errno);
        // Event types and codes are declared before UI_DEV_CREATE, because the kernel fixes a
        // device's abilities when it is created.
        if (ioctl(m_lFd, UI_SET_EVBIT, EV_KEY) < 0 || ioctl(m_lFd, UI_SET_EVBIT, EV_ABS) < 0 ||
            ioctl(m_lFd, UI_SET_KEYBIT, BTN_A) < 0 || ioctl(m_lFd, UI_SET_KEYBIT, BTN_B) < 0 ||
            ioctl(m_lFd, UI_SET_ABSBIT, ABS_X) < 0 || ioctl(m_lFd, UI_SET_ABSBIT, ABS_Y) < 0) {
            return std::string("uinput refuses the device's events: ") + strerror(errno);
        }
        uinput_user_dev device = {};
        snprintf(device.name, sizeof device.name, "%s", kPadName);
        device.id.bustype = BUS_VIRTUAL;
        device.id.vendor = 0x1234;
        device.id.product = 0x5678;
        // Both axes run 0-255, so 0 is fully left or up and the middle falls between 127 and 128.
        for (int lAxis : {ABS_X, ABS_Y}) {
            device.absmin[lAxis] = 0;
            device.absmax[lAxis] = 255;
        }
        if (write(m_lFd, &device, sizeof device) != ssize_t(sizeof device) ||
            ioctl(m_lFd, UI_DEV_CREATE) < 0) {
            return std::string("uinput cannot create the device: ") + strerror(errno);
        }
        // Set only after UI_DEV_CREATE succeeded, so the destructor destroys no device that was
        // never made; the descriptor is closed on either path.
        m_bCreated = true;
        char aSysName[64] = {};
        // The kernel picks the name (inputN); WaitForNode needs it to find this device's own
        // directory in sysfs.
        if (ioctl(m_lFd, UI_GET_SYSNAME(sizeof aSysName), aSysName) < 0) {
            return "uinput does not name the device (UI_GET_SYSNAME)";
        }
        m_sSysName = aSysName;
        return std::string();
    }

    // The device's event node under /dev/input, once it is there; empty
    // when it does not come within a few seconds (no device manager).
    std::string WaitForNode() const {
        const std::string sClass = "/sys/devices/virtual/input/" + m_sSysName;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            for (int i = 0; i < 256; i++) {
                const std::string sEvent = "event" + std::to_string(i);
                // The sysfs entry shows that this event number belongs to the pad and not to
                // another input device. The /dev/input node can appear later, or be unreadable at
                // first, so both must pass in the same round; a node that stays unreadable runs
                // into the deadline.
                if (access((sClass + "/" + sEvent).c_str(), F_OK) == 0 &&
                    access(("/dev/input/" + sEvent).c_str(), R_OK) == 0) {
                    return "/dev/input/" + sEvent;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::string();
    }

    // Writes one event and then the SYN_REPORT that closes the packet, without which evdev readers
    // would not be handed the change. A failed ASSERT leaves only this method, so the test body
    // goes on after it.
    void Send(uint16_t sType, uint16_t sCode, int32_t lValue) {
        input_event event = {};
        event.type = sType;
        event.code = sCode;
        event.value = lValue;
        ASSERT_EQ(write(m_lFd, &event, sizeof event), ssize_t(sizeof event));
        input_event sync = {};
        sync.type = EV_SYN;
        sync.code = SYN_REPORT;
        ASSERT_EQ(write(m_lFd, &sync, sizeof sync), ssize_t(sizeof sync));
    }

    ~VirtualPad() {
        if (m_bCreated) ioctl(m_lFd, UI_DEV_DESTROY);
        if (m_lFd >= 0) close(m_lFd);
    }

private:
    int m_lFd = -1;
    bool m_bCreated = false;
    std::string m_sSysName;
};

// Pairs the booted machine with controllers that open real devices. The pad is a local of the test
// body, so it is destroyed before TearDown closes the controllers.
class ControllersDeviceTest : public korvex_test::MachineTest {
protected:
    // Runs after a skip too, even one that comes before KorvexControllers_Init; m_controllers
    // starts zeroed so that Close then gets a defined state.
    void TearDown() override {
        KorvexControllers_Close(&m_controllers);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        korvex_test::MachineTest::TearDown();
    }

    // Takes SDL's events into the controllers until bDone() or a deadline.
    template <typename F>
    bool PumpUntil(F bDone) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            SDL_Event event;
            // Empties the whole queue before asking bDone(), so the condition sees the effect of
            // the events that have arrived so far.
            while (SDL_PollEvent(&event)) {
                KorvexControllers_HandleEvent(&m_controllers, Context(), &event);
            }
            if (bDone()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    KorvexControllers m_controllers = {};
};

TEST_F(ControllersDeviceTest, AVirtualPadIsAStick) {
    VirtualPad pad;
    const std::string sWhy = pad.Make();
    // GTEST_SKIP returns from the test body, so nothing below runs without a pad.
    if (!sWhy.empty()) GTEST_SKIP() << sWhy << "; the joystick API path is not tested here";
    const std::string sNode = pad.WaitForNode();
    if (sNode.empty()) {
        GTEST_SKIP() << "the virtual pad got no readable /dev/input node (no device manager?)";
    }
    // SDL reads both variables when the subsystem concerned starts, so they are set before
    // SDL_InitSubSystem and before the devices are opened.
    setenv("SDL_JOYSTICK_DEVICE", sNode.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);  // SDL's event queue, without a display
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();

    Boot();
    Write(kPACTL, 0x3C);
    KorvexControllers_Init(&m_controllers, KorvexDefaultControllerSettings(), 336);
    // The lines OpenDevices prints are kept, to explain a skip and to check that the pad is named
    // in them.
    testing::internal::CaptureStdout();
    KorvexControllers_OpenDevices(&m_controllers);
    const std::string sFound = testing::internal::GetCapturedStdout();
    int lStick = -1;
    // The stick number is whichever slot holds an open device with the pad's name; another
    // joystick may have taken slot 0.
    for (int i = 0; i < kKorvexSticks; i++) {
        const char *pName = SDL_JoystickName(i);
        if (m_controllers.apDevices[i] != nullptr && pName && strstr(pName, kPadName)) lStick = i;
    }
    if (lStick < 0)
        GTEST_SKIP() << "SDL did not take the pad as stick 0 or 1; it found: " << sFound;
    EXPECT_NE(sFound.find(kPadName), std::string::npos) << sFound;
    SDL_JoystickEventState(SDL_ENABLE);

    // Each stick has four bits of PORTA, and a pushed direction reads 0. Left is bit 2, so the
    // mask is 0x04 for stick 0 and 0x40 for stick 1.
    const uint8_t cLeft = uint8_t(kAtariJoystickLeft << (4 * lStick));
    pad.Send(EV_ABS, ABS_X, 0);
    EXPECT_TRUE(PumpUntil([&] { return (Read(kPORTA) & cLeft) == 0; })) << "left";
    // 128 is half a step off the true middle of 127.5, so the test counts on the dead zone to
    // release the line.
    pad.Send(EV_ABS, ABS_X, 128);
    EXPECT_TRUE(PumpUntil([&] { return Read(kPORTA) == 0xFF; })) << "centred";
    pad.Send(EV_KEY, BTN_B, 1);
    EXPECT_TRUE(PumpUntil([&] { return Read(uint16_t(kTRIG0 + lStick)) == 0; })) << "trigger";
    pad.Send(EV_KEY, BTN_B, 0);
    EXPECT_TRUE(PumpUntil([&] { return Read(uint16_t(kTRIG0 + lStick)) == 1; })) << "let go";
}

}  // namespace
