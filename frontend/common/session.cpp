// Machine start-up and shut-down in the fixed order both front ends use.
#include "frontend/common/session.h"

#include <cstdio>
#include <string>

#include "devices/cassette.h"
#include "devices/drive_file.h"
#include "devices/printer_file.h"
#include "devices/program_file.h"
#include "machine/atari.h"
#include "media/input_file.h"

// Brings one machine up and takes it down around a single processor context. KorvexStartMachine
// creates the context, lets pOpen build the machine, inserts the file and resets. The cassette and
// peripheral functions then act on that context, and KorvexStopMachine flushes, collects what was
// lost and frees it. KorvexOpenWithoutWindow can serve as pOpen and hands over an empty frame
// buffer.
void KorvexOpenWithoutWindow(_6502_Context *pContext, int lFlags, const char *pDiskPath) {
    AtariOpenOnFrame(pContext, AtariDescribe(lFlags), lFlags, pDiskPath, AtariFrameBuffer{});
}

// No call of AtariOpen here (it comes through pOpen), so a program that never
// names it does not link SDL for it.
_6502_Context *KorvexStartMachine(int lFlags, const char *pPath, bool bNamed, bool *pRefused,
                                  KorvexOpenFunction pOpen) {
    if (pRefused) *pRefused = false;
    _6502_Init();
    _6502_Context *pContext = _6502_Open();
    if (pContext == nullptr) {
        puts("_6502_Open() failed!");
        return nullptr;
    }
    // The path is null here because the file goes in below, where bNamed picks the options and a
    // refusal can reach pRefused.
    pOpen(pContext, lFlags, nullptr);
    if (pPath) {
        const int lOptions = bNamed ? 0 : kInsertMissingIsEmpty;
        const bool bRefused = AtariInsertFileAndSay(pContext, pPath, lOptions) == kInsertRefused;
        if (pRefused) *pRefused = bRefused;
    }
    _6502_Reset(pContext);
    return pContext;
}

bool KorvexInsertCassette(_6502_Context *pContext, const char *pPath) {
    std::string sError;
    if (!Cassette_Insert(pContext, pPath, &sError)) {
        fprintf(stderr, "cannot use the tape %s\n", sError.c_str());
        return false;
    }
    printf("Cassette: %s, %zu records (the full machine)\n", Atari_QuoteForMessage(pPath).c_str(),
           Cassette_Records(pContext));
    return true;
}

const char *KorvexFullMachineOption(const KorvexPeripherals &peripherals) {
    static const char *const apNames[3] = {"--d2", "--d3", "--d4"};
    // The lowest drive wins, so drive 3 together with a printer gives "--d3" alone.
    for (int i = 0; i < 3; i++)
        if (peripherals.apDrives[i]) return apNames[i];
    return peripherals.pPrinter ? "--printer" : nullptr;
}

std::string KorvexFullMachineLine(const char *pOption) {
    // pOption must not be null, which KorvexFullMachineOption returns when nothing needs the bus.
    return std::string(pOption) + " needs the full machine's serial bus: -x is on";
}

bool KorvexAttachPeripherals(_6502_Context *pContext, const KorvexPeripherals &peripherals) {
    bool bAll = true;
    for (uint32_t i = 0; i < 3; i++) {
        if (!peripherals.apDrives[i]) continue;
        // Index 0 is drive 2, hence i + 2. A refusal is remembered and the loop goes on to the
        // next drive.
        if (AtariInsertFileAndSay(pContext, peripherals.apDrives[i], 0, i + 2) != kInsertDone)
            bAll = false;
    }
    std::string sError;
    if (peripherals.pPrinter && !AtariPrinter_Attach(pContext, peripherals.pPrinter, &sError)) {
        fprintf(stderr, "%s\n", sError.c_str());
        bAll = false;
    }
    return bAll;
}

bool KorvexStopMachine(_6502_Context *pContext) {
    if (pContext == nullptr) {
        return true;
    }
    AtariDriveFile_Flush(pContext);
    // Held in a variable so that the && below cannot skip the tape's flush when a disk has already
    // lost data.
    const bool bTapeKept = Cassette_Flush(pContext);
    // Asked after the flushes, which can themselves fail, and before the closes free the state
    // that holds the answers.
    const bool bKept = !AtariDriveFile_Lost(pContext) && !AtariPrinter_Lost(pContext) && bTapeKept;
    AtariClose(pContext);
    _6502_Close(pContext);
    return bKept;
}
