// Child-process runner for the command-line tests (see run_program.h).
#include "support/run_program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace korvex_test {

// Starts a program with fork and execv, polls for its end until a deadline, then collects its exit
// status and output. The output passes through two fixed file names in the working directory, so
// each run overwrites the last one's, and concurrent runs need separate directories.
std::string ReadWholeFile(const std::string &sPath) {
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> ReadFileBytes(const std::string &sPath) {
    const std::string s = ReadWholeFile(sPath);
    return std::vector<uint8_t>(s.begin(), s.end());
}

ProgramRun RunProgramHere(const std::string &sProgram, const std::vector<std::string> &aArgs,
                          int lTimeoutSeconds) {
    std::vector<char *> aArgv;
    aArgv.push_back(const_cast<char *>(sProgram.c_str()));
    for (const std::string &s : aArgs) aArgv.push_back(const_cast<char *>(s.c_str()));
    aArgv.push_back(nullptr);

    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("run.stdout", "w", stdout) || !freopen("run.stderr", "w", stderr)) _exit(127);
        // The user's settings file is never read: only the working
        // directory's config/korvex/korvex.conf, which a test may write.
        setenv("XDG_CONFIG_HOME", "config", 1);
        execv(sProgram.c_str(), aArgv.data());
        _exit(127);
    }
    ProgramRun run;
    int lWaitStatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(lTimeoutSeconds);
    while (waitpid(pid, &lWaitStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &lWaitStatus, 0);
            ADD_FAILURE() << sProgram << " did not finish within " << lTimeoutSeconds << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(lWaitStatus)) run.lStatus = WEXITSTATUS(lWaitStatus);
    run.sOut = ReadWholeFile("run.stdout");
    run.sErr = ReadWholeFile("run.stderr");
    return run;
}

// The build names what it made in the kit's compile definitions
// (tests/CMakeLists.txt); one it did not name is looked for in its usual
// place under KORVEX_BUILD_DIR, which ctest sets, else under the working
// directory.
#ifndef KORVEX_RUN_PROGRAM
#define KORVEX_RUN_PROGRAM nullptr
#endif
#ifndef KORVEX_DISK_PROGRAM
#define KORVEX_DISK_PROGRAM nullptr
#endif
#ifndef KORVEX_DEMO_DISK
#define KORVEX_DEMO_DISK nullptr
#endif
#ifndef KORVEX_DEMO_ATR_BUILDER
#define KORVEX_DEMO_ATR_BUILDER nullptr
#endif

namespace {

std::string BuiltFile(const char *pNamed, const char *pUsualPlace) {
    if (pNamed) return pNamed;
    const char *pBuild = getenv("KORVEX_BUILD_DIR");
    return std::string(pBuild ? pBuild : ".") + "/" + pUsualPlace;
}

}  // namespace

std::string KorvexRunPath() { return BuiltFile(KORVEX_RUN_PROGRAM, "frontend/korvex-run"); }
std::string KorvexDiskPath() { return BuiltFile(KORVEX_DISK_PROGRAM, "frontend/korvex-disk"); }
std::string DemoDiskPath() { return BuiltFile(KORVEX_DEMO_DISK, "demo/demo.atr"); }
std::string DemoAtrBuilderPath() {
    return BuiltFile(KORVEX_DEMO_ATR_BUILDER, "demo/korvex-demo-atr");
}

}  // namespace korvex_test
