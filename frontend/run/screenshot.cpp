// PNG screenshots of the frame surface through its palette (see
// screenshot.h), written with libpng: 8-bit RGB, no interlace.
#include "frontend/run/screenshot.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "machine/atari.h"
#include "media/output_file.h"

namespace {

// Carries libpng's error text out of the failed call: PngError fills it, and the setjmp branch in
// KorvexWriteScreenshot reads it after the jump.
struct PngFailure {
    std::string message;
};

// libpng requires that an error handler does not return, so this one jumps back to the setjmp. The
// text is copied first because libpng may have built it in a buffer that the jump discards.
void PngError(png_structp pPng, png_const_charp pMessage) {
    static_cast<PngFailure *>(png_get_error_ptr(pPng))->message = pMessage;
    png_longjmp(pPng, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void PngWarning(png_structp, png_const_charp) {}

void PngAppend(png_structp pPng, png_bytep pData, png_size_t lBytes) {
    std::vector<uint8_t> *pFile = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(pPng));
    pFile->insert(pFile->end(), pData, pData + lBytes);
}

// libpng's own flush would take the memory buffer for a FILE.
void PngFlush(png_structp) {}

}  // namespace

bool KorvexWriteScreenshot(const _6502_Context *pContext, const char *pPath, bool bFull,
                           AtariArtifact eArtifact, std::string *pError) {
    const AtariState *pAtari = pContext->pAtari;
    const int lLeft = bFull ? 0 : kScreenshotLeft;
    const int lTop = bFull ? 0 : kScreenshotTop;
    const int lWidth = bFull ? int(kSurfaceWidth) : kScreenshotWidth;
    const int lHeight = bFull ? int(kSurfaceHeight) : kScreenshotHeight;

    // Convert first, so that a failure to write leaves no half-made rows.
    std::vector<png_byte> aRgb(size_t(lWidth) * size_t(lHeight) * 3);
    if (pAtari->frame.pLock) pAtari->frame.pLock(const_cast<AtariState *>(pAtari));
    AtariArtifact_Rgb(pAtari->frame.pPixels, pAtari->frame.lPitch, pAtari->pPalette,
                      uint32_t(lLeft), uint32_t(lTop), uint32_t(lWidth), uint32_t(lHeight),
                      eArtifact, aRgb.data());
    if (pAtari->frame.pUnlock) pAtari->frame.pUnlock(const_cast<AtariState *>(pAtari));

    // The file is made in memory and then written by the output rule, as
    // every output is (a regular file whole, a FIFO or device in place).
    std::vector<uint8_t> aFile;
    PngFailure failure;
    png_structp pPng =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, PngError, PngWarning);
    png_infop pInfo = pPng != nullptr ? png_create_info_struct(pPng) : nullptr;
    if (pInfo == nullptr) {
        png_destroy_write_struct(&pPng, nullptr);
        *pError = "out of memory in libpng";
        return false;
    }
    std::vector<png_bytep> aRows(static_cast<size_t>(lHeight));
    for (int y = 0; y < lHeight; y++) aRows[size_t(y)] = &aRgb[size_t(y) * size_t(lWidth) * 3];

    if (setjmp(png_jmpbuf(pPng))) {
        png_destroy_write_struct(&pPng, &pInfo);
        *pError = std::string("cannot write ") + pPath + ": " + failure.message;
        return false;
    }
    png_set_write_fn(pPng, &aFile, PngAppend, PngFlush);
    png_set_IHDR(pPng, pInfo, png_uint_32(lWidth), png_uint_32(lHeight), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(pPng, pInfo, aRows.data());
    png_write_png(pPng, pInfo, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&pPng, &pInfo);
    std::string sWhy;
    if (!OutputFile_Write(pPath, aFile.data(), aFile.size(), &sWhy)) {
        *pError = std::string("cannot write ") + pPath + ": " + sWhy;
        return false;
    }
    return true;
}
