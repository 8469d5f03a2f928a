// The settings file both programs read before their command line, which wins
// over it: $XDG_CONFIG_HOME/korvex/korvex.conf, or ~/.config/korvex/korvex.conf
// when XDG_CONFIG_HOME is unset or empty. "--no-config" on the command line
// skips it. No file is no settings.
//
// One "name = value" a line (an INI file without sections, read by inih);
// '#' or ';' starts a comment line. A name the programs do not know is
// reported with its line ("korvex.conf:7: unknown setting 'sacle', ignored")
// and the rest is read; a line that is not "name = value", a section header
// or a bad value is an error that names the file and the line, and the
// program stops there.
//
//   full_machine = on|off   the full machine, as -x          (both programs)
//   basic = on|off          BASIC, as -b                     (both programs)
//   ntsc = on|off           the NTSC machine, as --ntsc      (korvex-run)
//   stereo = on|off         a second POKEY, as --stereo      (korvex-run)
//   opengl = on|off         the OpenGL window, as -o         (korvex)
//   fullscreen = on|off     full screen, as -f               (korvex)
//   scale = 1-8             the window's scale, as --scale   (korvex)
//   rom_folder = DIR        where the ROM images are, as --rom-folder (both)
//   memory = N              the memory, as --memory (both)
//   and the controllers' settings (frontend/common/controllers.h):
//   keypad_stick, mouse_paddles, dead_zone, joyN_buttonM, joyN_axisM (korvex)
#ifndef KORVEX_FRONTEND_COMMON_SETTINGS_H
#define KORVEX_FRONTEND_COMMON_SETTINGS_H

#include <string>
#include <vector>

#include "chips/description.h"
#include "frontend/common/controllers.h"

inline constexpr int kKorvexMaxScale = 8;

struct KorvexSettings {
    bool bFullMachine = false;
    bool bBasic = false;
    bool bNtsc = false;
    bool bStereo = false;
    bool bOpenGl = false;
    bool bFullScreen = false;
    int lScale = 0;                                           // 0: the design's window
    std::string sRomFolder;                                   // empty: the working directory
    AtariMemoryLayout memoryLayout = AtariMemoryLayout::kXl;  // memory: as --memory
    KorvexControllerSettings controllers = KorvexDefaultControllerSettings();
};

// The settings file's path from the environment; empty when neither
// XDG_CONFIG_HOME nor HOME is set.
std::string KorvexSettingsPath();

// Whether argv[1..argc-1] has "--no-config".
bool KorvexWantsNoConfig(int argc, char *const argv[]);

// Reads settings from sText, the contents of the file sFileName (the name the
// messages give). Each unknown name adds one line to *pWarnings. Returns
// false with *pError ("FILE:LINE: what is wrong") at the first error;
// *pSettings then holds what came before it.
bool KorvexParseSettings(const std::string &sText, const std::string &sFileName,
                         KorvexSettings *pSettings, std::vector<std::string> *pWarnings,
                         std::string *pError);

// Reads the file at sPath into *pSettings (a missing file: true, nothing
// changed). The file must be a regular file of at most 64 KiB; else false
// with *pError naming it.
bool KorvexReadSettingsFile(const std::string &sPath, KorvexSettings *pSettings,
                            std::vector<std::string> *pWarnings, std::string *pError);

// What both programs do first: unless argv has --no-config, reads the
// settings file, prints each warning on standard error with the program's
// name in front ("korvex: ..."). Returns false after printing the error the
// same way: the program then ends with status 2.
bool KorvexLoadSettings(const char *pProgram, int argc, char *const argv[],
                        KorvexSettings *pSettings);

#endif
