// The built-in system ROM on the whole machine: no ATARIXL.ROM or
// ATARIBAS.ROM in the working directory, so the machine starts with the
// built-in ROM and an empty cartridge slot. Test programs are tiny boot
// disks (support/test_programs.h) that leave their results in page 6.
#ifndef KORVEX_TESTS_SUPPORT_BUILTIN_ROM_FIXTURE_H
#define KORVEX_TESTS_SUPPORT_BUILTIN_ROM_FIXTURE_H

#include <string>
#include <vector>

#include "support/machine_fixture.h"

namespace korvex_test {

class BuiltinRomTest : public MachineTest {
protected:
    void Start(int lFlags = 0, const char *pDisk = nullptr) { OpenMachineQuietly(lFlags, pDisk); }

    // Line n of the screen.
    std::string Row(int n) const {
        const std::vector<std::string> aLines = ScreenLines();
        return size_t(n) < aLines.size() ? aLines[size_t(n)]
                                         : "(no line " + std::to_string(n) + ")";
    }

    // A command line for the monitor, then time for its answer: keys typed
    // while a program is busy printing would overwrite one another in CH.
    void Command(const std::string &s) {
        Type(s + "\n");
        RunFrames(40);
    }
};

}  // namespace korvex_test

#endif
