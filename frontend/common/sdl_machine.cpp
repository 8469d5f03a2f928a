// The machine's frame on an SDL surface (see sdl_machine.h).
#include "frontend/common/sdl_machine.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "video/palette.h"

namespace {

// The surface is in the record from just after the open; nothing in the open
// touches the pixels, but a lock then would find no surface yet.
void Sdl_LockFrame(AtariState *pAtari) {
    if (pAtari->pSurface) SDL_LockSurface(pAtari->pSurface);
}

void Sdl_UnlockFrame(AtariState *pAtari) {
    if (pAtari->pSurface) SDL_UnlockSurface(pAtari->pSurface);
}

void Sdl_ReleaseFrame(AtariState *pAtari) {
    SDL_FreeSurface(pAtari->pSurface);
    pAtari->pSurface = nullptr;
}

}  // namespace

void AtariOpen(_6502_Context *pContext, int lFlags, const char *pDiskPath) {
    AtariOpenMachine(pContext, AtariDescribe(lFlags), lFlags, pDiskPath);
}

void AtariOpenMachine(_6502_Context *pContext, const AtariDescription &description, int lFlags,
                      const char *pDiskPath) {
    // An 8-bit software surface; the masks play no part at this depth. Its
    // rows are 456 bytes apart (SDL pads a row to 4 bytes; 456 is a multiple).
    SDL_Surface *pSurface = SDL_CreateRGBSurface(SDL_SWSURFACE, kSurfaceWidth, kSurfaceHeight, 8,
                                                 0x000000FF, 0x0000FF00, 0x00FF0000, 0);
    if (!pSurface) {
        puts("SDL_CreateRGBSurface() failed!");
        exit(-1);
    }
    const AtariColor *aPalette = Atari_Palette(description.videoStandard);
    SDL_Color aColors[256];
    for (int i = 0; i < 256; i++) aColors[i] = {aPalette[i].r, aPalette[i].g, aPalette[i].b, 0};
    SDL_SetPalette(pSurface, SDL_LOGPAL | SDL_PHYSPAL, aColors, 0, 256);

    const AtariFrameBuffer frame = {static_cast<uint8_t *>(pSurface->pixels),
                                    uint32_t(pSurface->pitch), Sdl_LockFrame, Sdl_UnlockFrame,
                                    Sdl_ReleaseFrame};
    AtariOpenOnFrame(pContext, description, lFlags, pDiskPath, frame);
    pContext->pAtari->pSurface = pSurface;
    // The drive shows the sector it reads in the window's caption.
    pContext->pAtari->drive.pSetCaption = SDL_WM_SetCaption;
}
