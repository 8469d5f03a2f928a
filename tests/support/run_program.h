// Runs a built program of this project (korvex-run, chiefly) as a child
// process in the current working directory, the way a shell script would:
// its standard output and error go to run.stdout and run.stderr there, and
// the call waits for it at most a given number of seconds (then kills it and
// records a test failure).
#ifndef KORVEX_TESTS_SUPPORT_RUN_PROGRAM_H
#define KORVEX_TESTS_SUPPORT_RUN_PROGRAM_H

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

// The korvex-run of this build (KORVEX_BUILD_DIR/frontend/korvex-run when the
// build did not name it).
std::string KorvexRunPath();

// The whole file as bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string &sPath);

}  // namespace korvex_test

#endif
