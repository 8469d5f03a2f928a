// PNG screenshots of the frame surface.
//
// The frame holds one machine colour value per pixel in rows of exactly
// 456 bytes; the picture is converted through the machine's palette into
// 8-bit RGB, with the television's colours chosen (video/artifact.h). The visible picture is what the window shows: 336 x 240 pixels,
// rows 8-247 and columns 88-423 (centred on column 256); the full picture is
// the whole 456 x 312 surface. The PNG file is made in memory and written
// by the output rule (media/output_file.h).
#ifndef KORVEX_FRONTEND_RUN_SCREENSHOT_H
#define KORVEX_FRONTEND_RUN_SCREENSHOT_H

#include <string>

#include "cpu/6502.h"
#include "video/artifact.h"

constexpr int kScreenshotWidth = 336;
constexpr int kScreenshotHeight = 240;
constexpr int kScreenshotLeft = 88;
constexpr int kScreenshotTop = 8;

// Writes the visible picture (or with bFull the whole surface) to pPath.
// On failure returns false and sets *pError to a one-line reason.
bool KorvexWriteScreenshot(const _6502_Context *pContext, const char *pPath, bool bFull,
                           AtariArtifact eArtifact, std::string *pError);

#endif
