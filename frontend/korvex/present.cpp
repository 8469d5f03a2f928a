// Presentation: blit of the frame surface, plain or through an OpenGL texture.
#include "frontend/korvex/present.h"

#include "machine/atari.h"

// Cuts a rectangle around the centre column out of the machine's frame surface and shows it,
// either blitted straight to a surface or drawn as an OpenGL quad. KorvexGlOpen prepares the
// texture and the quad size once, with a GL context already current. KorvexGlPresent then reuses
// AtariDrawScreen each frame to fill the texture surface before uploading and drawing it, and
// KorvexGlClose releases both.
int AtariDrawScreen(_6502_Context *pContext, SDL_Surface *pDestination, int lWidth, int lHeight) {
    // Half the width, taken as unsigned, left of the centre column. SDL clips
    // the source rectangle to the frame surface.
    SDL_Rect source;
    source.x = Sint16(kPictureCentreColumn - int(uint32_t(lWidth) >> 1));
    source.y = kPictureFirstRow;
    source.w = Uint16(lWidth);
    source.h = Uint16(lHeight);
    return SDL_UpperBlit(pContext->pAtari->pSurface, &source, pDestination, nullptr);
}

uint32_t KorvexQuadWidth(int lWindowWidth) {
    // Multiplying first keeps the fraction: 1024 * 512 / 336 is 1560, while 1024 / 336 * 512 would
    // give 1536.
    return uint32_t(lWindowWidth) * kTextureSize / kPictureWidth;
}

uint32_t KorvexQuadHeight(int lWindowHeight) {
    return uint32_t(lWindowHeight) * kTextureSize / kPictureHeight;
}

bool KorvexGlOpen(KorvexGlOutput *pOutput, int lWindowWidth, int lWindowHeight) {
    pOutput->pTextureSurface = SDL_CreateRGBSurface(SDL_SWSURFACE, kTextureSize, kTextureSize, 32,
                                                    0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    if (pOutput->pTextureSurface == nullptr) {
        return false;
    }
    glGenTextures(1, &pOutput->lTexture);
    glBindTexture(GL_TEXTURE_2D, pOutput->lTexture);
    // The default minifying filter expects mipmaps; with level 0 alone uploaded, the texture would
    // not be usable without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glViewport(0, 0, lWindowWidth, lWindowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, lWindowWidth, lWindowHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    pOutput->lQuadWidth = KorvexQuadWidth(lWindowWidth);
    pOutput->lQuadHeight = KorvexQuadHeight(lWindowHeight);
    return true;
}

void KorvexGlPresent(_6502_Context *pContext, KorvexGlOutput *pOutput) {
    SDL_Surface *pTexture = pOutput->pTextureSurface;
    AtariDrawScreen(pContext, pTexture, kPictureWidth, kPictureHeight);

    // GL counts the row length in pixels, so the pitch in bytes is divided by the pixel size: 2048
    // / 4 = 512.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pTexture->pitch / pTexture->format->BytesPerPixel);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pTexture->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

    const GLfloat fWidth = GLfloat(pOutput->lQuadWidth);
    const GLfloat fHeight = GLfloat(pOutput->lQuadHeight);
    // White leaves the texture's colours unchanged when GL multiplies the two.
    glColor3ub(255, 255, 255);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, pOutput->lTexture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(fWidth, 0);
    glTexCoord2f(1, 1);
    glVertex2f(fWidth, fHeight);
    glTexCoord2f(0, 1);
    glVertex2f(0, fHeight);
    glEnd();
    SDL_GL_SwapBuffers();
}

void KorvexGlClose(KorvexGlOutput *pOutput) {
    // The reset below nulls this pointer, so closing twice does nothing.
    if (pOutput->pTextureSurface == nullptr) return;
    glDeleteTextures(1, &pOutput->lTexture);
    SDL_FreeSurface(pOutput->pTextureSurface);
    *pOutput = {};
}
