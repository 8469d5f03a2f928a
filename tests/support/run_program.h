// Runs a built program of this project (korvex-run, chiefly) as a child
// process in the current working directory, the way a shell script would:
// its standard output and error go to run.stdout and run.stderr there, and
// the call waits for it at most a given number of seconds (then kills it and
// records a test failure).
#ifndef KORVEX_TESTS_SUPPORT_RUN_PROGRAM_H
#define KORVEX_TESTS_SUPPORT_RUN_PROGRAM_H

#include <cstdint>
#include <string>
#include <vector>

namespace korvex_test {

struct ProgramRun {
    int lStatus = -1000;  // exit status, or -1000 when it did not exit normally
    std::string sOut;     // what it wrote to standard output
    std::string sErr;     // what it wrote to standard error
};

ProgramRun RunProgramHere(const std::string &sProgram, const std::vector<std::string> &aArgs,
                          int lTimeoutSeconds);

// What this build made, for the tests that run or read it (when the build
// did not name a file, KORVEX_BUILD_DIR/<its usual place>): korvex-run,
// korvex-disk, the demo disk and the demo's disk builder. A test that uses
// one depends on its target in its folder's CMakeLists.txt.
std::string KorvexRunPath();
std::string KorvexDiskPath();
std::string DemoDiskPath();
std::string DemoAtrBuilderPath();

// The whole file as bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string &sPath);
std::vector<uint8_t> ReadFileBytes(const std::string &sPath);

}  // namespace korvex_test

#endif
