// Builds the benchmark workloads (bench/workloads.h): for each one a
// directory holding the two ROM image files the machine starts from
// (ATARIXL.ROM with the workload's program, display list, font and vectors;
// ATARIBAS.ROM all NOPs).
//
//   make_workloads OUTPUT-DIR   writes OUTPUT-DIR/NAME/ for every workload
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "bench/workloads.h"

int main(int argc, char *argv[]) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_workloads OUTPUT-DIR\n");
        return 2;
    }
    const std::string sOut = argv[1];
    mkdir(sOut.c_str(), 0755);
    std::vector<std::string> aNames = korvex_workloads::WorkloadNames();
    for (const std::string &sName : korvex_workloads::FullMachineWorkloadNames())
        aNames.push_back(sName);
    for (const std::string &sName : aNames) {
        const std::string sDir = sOut + "/" + sName;
        mkdir(sDir.c_str(), 0755);
        if (!korvex_rom::WriteBytes(sDir + "/ATARIXL.ROM",
                                    korvex_workloads::WorkloadOsRom(sName)) ||
            !korvex_rom::WriteBytes(sDir + "/ATARIBAS.ROM", korvex_workloads::WorkloadBasicRom())) {
            perror("make_workloads");
            return 1;
        }
    }
    return 0;
}
