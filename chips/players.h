// GTIA's players and missiles and ANTIC's player/missile DMA: the full
// machine's part of the picture (-x; the description's bPlayers). None of
// this runs on the default machine.
//
// The horizontal scale: an object with HPOS h covers colour clocks h .. h +
// width - 1, and colour clock cc is surface pixels 2 cc and 2 cc + 1 of its
// row. Objects show, collide and take part in priority only in colour clocks
// 34-221 (pixels 68-443) of the displayed lines 8-247, borders and blank
// lines included. A position past colour clock 255 wraps to 0 (inside
// horizontal blank, so it is never seen) TODO(verify).
//
// Playfield classes. While the full machine draws a line it writes, beside
// every surface pixel, the pixel's class: which playfield colour register it
// was drawn with, as the priority logic and the collision detection take it.
// Players and missiles are composed over the drawn playfield afterwards, a
// stretch of pixels at a time, with the registers as they stood for that
// stretch:
//   0               background (COLBK, the border, and every playfield pixel
//                   of the GTIA modes 9 and 11): no playfield collision
//   kClassPf0..Pf3  playfield colour n (one bit); the priority input PFn and
//                   a collision with playfield n
//   kClassHiResOff  a clear pixel of the hi-res modes 2, 3, F: PF2 for
//                   priority, no collision
//   kClassHiResOn   a set hi-res pixel: PF2, collides as PF2; where a player
//                   shows over it, the player's hue with COLPF1's luminance
// TODO(verify): hi-res collisions (set pixels only) and the GTIA modes (9
// and 11 no playfield input; 10: pixels drawn with COLPF0-3 as PF0-3, the
// others background).
//
// Colour of a composed pixel: the OR of every colour the priority logic
// selects (PRIOR bits 0-3, 4 fifth player, 5 multicolour), black where it
// selects none. A selected term that is the pixel's own playfield colour
// keeps the pixel as drawn (which carries the GTIA modes and the border
// colour of PRIOR bits 6-7).
//
// Timing, on the machine's cycle numbering (cycle c of a line draws surface
// pixels 32 + 4c .. 35 + 4c): a register write made by the instruction that
// runs at cycle c shows from pixel 36 + 4c on, as the playfield colours do;
// the exact colour clock on the machine is TODO(verify). The stretch of a
// line up to that point is composed with the old values first
// (Gtia_PlayersCatchUp, called by every full-machine GTIA register access).
//
// DMA (ANTIC, DMACTL bits 2-4, PMBASE; GTIA, GRACTL bits 0-1, VDELAY): see
// chips/players.cpp, where its slots are recorded.
#ifndef KORVEX_CHIPS_PLAYERS_H
#define KORVEX_CHIPS_PLAYERS_H

#include <cstdint>

#include "chips/description.h"
#include "cpu/6502.h"

// Playfield classes (see above).
constexpr uint8_t kClassBackground = 0x00;
constexpr uint8_t kClassPf0 = 0x01;
constexpr uint8_t kClassPf1 = 0x02;
constexpr uint8_t kClassPf2 = 0x04;
constexpr uint8_t kClassPf3 = 0x08;
constexpr uint8_t kClassPfMask = 0x0F;
constexpr uint8_t kClassNoHit = 0x10;  // counts for priority, collides with nothing
constexpr uint8_t kClassHiRes = 0x20;  // a set hi-res pixel: COLPF1's luminance
constexpr uint8_t kClassHiResOff = kClassPf2 | kClassNoHit;
constexpr uint8_t kClassHiResOn = kClassPf2 | kClassHiRes;

// Where objects can be seen, in surface pixels of a row.
constexpr uint32_t kFirstObjectPixel = 68;  // colour clock 34
constexpr uint32_t kEndObjectPixel = 444;   // after colour clock 221

// Composes the players and missiles over pixels [lFromX, lToX) of one row
// (clamped to the visible pixels 68-443): pW is the register write side
// (indexed by address: HPOS, SIZE, GRAF, COLPM, COLPF, COLBK, PRIOR), pClass
// and pRow the row's classes and drawn pixels (indexed by x; pRow is
// rewritten where an object shows), pCollisions the 16 collision registers
// M0PF ... P3PL, into which the stretch's hits are ORed.
void Gtia_ComposePlayers(const uint8_t *pW, const uint8_t *pClass, uint8_t *pRow,
                         uint8_t *pCollisions, uint32_t lFromX, uint32_t lToX);

// The colours the priority logic selects, bits 0-3 players 0-3, 4-7
// playfields 0-3, 8 background; cPrior's bits 0-3 and 5 count. lPlayers:
// bit n = player n (with its missile unless PRIOR bit 4) present;
// lPlayfields: bit n = PFn present (the fifth player counts as PF3).
uint32_t Gtia_PrioritySelect(uint8_t cPrior, uint32_t lPlayers, uint32_t lPlayfields);
constexpr uint32_t kSelectBackground = 0x100;

// Brings the composition of the line being drawn up to the machine clock:
// every pixel of the cycles before and at the current one, with the
// registers as they stand. Nothing on other lines or off the full machine.
void Gtia_PlayersCatchUp(_6502_Context *pContext);

// The full machine's player/missile event (AtariState::llPlayerDmaCycle):
// finishes the composition of the line and performs ANTIC's DMA slots.
void Gtia_PlayerDmaEvent(_6502_Context *pContext);

// First event slot at or after machine clock llClock, in frames of
// lLinesPerFrame lines (chips/description.h: 312 PAL, 262 NTSC).
uint64_t Gtia_NextPlayerDmaCycle(uint64_t llClock, uint32_t lLinesPerFrame = kPalLinesPerFrame);

// The event sleeps while the objects are idle (no player/missile DMA, every
// shape register 0) and skips a line's player slots while DMACTL has no
// player DMA; the full machine's DMACTL and shape-register writes call this
// to bring it forward again.
void Gtia_PlayersRearm(_6502_Context *pContext);

// Puts the players' handlers on the GTIA registers $D000-$D01E (the same
// stores, after a catch-up) and ANTIC's DMACTL, and arms the DMA event.
// AtariOpen calls it once for a machine with players (the description's
// bPlayers: the full machine).
void Gtia_InstallPlayers(_6502_Context *pContext);

// The shape stores (GRAFP0-3, GRAFM and their mirrors) logged by the fast
// frame's blocks (_6502_SetLoggedWrite) or not: a store to idle objects
// wakes the DMA event, so they are logged only while it is armed, which
// nothing but a single step or an event changes (video/scanline.cpp follows
// it before each block). While armed a shape store is drawn only.
void Gtia_LogShapes(_6502_Context *pContext, bool bLogged);

// The address ANTIC's DMA reads for object lObject (0-3 players, 4 the
// missiles) on scan line lLine: PMBASE bits 7-3 and 2 KiB areas in one-line
// resolution (DMACTL bit 4), bits 7-2 and 1 KiB areas in two-line.
uint16_t Antic_PlayerDmaAddress(uint8_t cPmbase, bool bOneLine, uint32_t lObject, uint32_t lLine);

#endif
