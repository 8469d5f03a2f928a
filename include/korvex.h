/* libkorvex: the Korvex machine (an Atari XL) as a C library, for tests and
 * tools that drive it from their own programs. No window, no sound device,
 * no SDL: the library is the machine's host-free core.
 *
 * A machine is made from a description (the options korvex-run takes: -x,
 * -b, --ntsc, --stereo, a ROM folder, the file to start, RANDOM's seed) and then run frame by
 * frame; between frames everything can be read and changed. Several machines
 * may live in one process; each is independent of the others (the same
 * inputs give the same machine as in a process of its own). The library is
 * not thread-safe: call it from one thread at a time.
 *
 *   korvex_config config;
 *   korvex_config_init(&config);
 *   config.file = "test.xex";
 *   korvex_machine *m = korvex_open(&config, error, sizeof error);
 *   korvex_watch_write(m, 0x0600);               // the test's result byte
 *   if (korvex_run(m, 1500) == KORVEX_STOP_WRITE) status = korvex_written(m);
 *   korvex_close(m);
 *
 * Addresses are the processor's, 0-65535. Memory is read as the processor
 * would read it, without side effects: a chip register gives the value its
 * read side last showed, and no register's handler runs.
 *
 * What stays shared by every machine of the process: the core's message
 * hook (what the machine says, e.g. the file it starts, goes to standard
 * output; korvex_quiet sends it nowhere). A machine whose processor halts (an opcode without a
 * function) stops its run with KORVEX_STOP_HALT; the process goes on. */
#ifndef KORVEX_H
#define KORVEX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
/* The library is built with hidden names; these are its own. */
#pragma GCC visibility push(default)

typedef struct korvex_machine korvex_machine;

/* What the machine is. korvex_config_init gives the defaults: the default
 * machine, no BASIC, ROM images from the working directory (the built-in
 * ones where they are missing), no file, a seed of 0. */
typedef struct korvex_config {
    int full_machine;       /* 1: the full machine (korvex-run -x) */
    int basic;              /* 1: BASIC on (-b) */
    int ntsc;               /* 1: the full machine as NTSC (--ntsc) */
    int stereo;             /* 1: the full machine with a second POKEY (--stereo) */
    const char *rom_folder; /* ATARIXL.ROM and ATARIBAS.ROM are read from here;
                               NULL: the working directory */
    const char *file;       /* disk image, executable, cartridge or folder (D:) to start;
                               NULL: none */
    uint32_t seed;          /* RANDOM's seed (--seed), so that runs repeat */
} korvex_config;

void korvex_config_init(korvex_config *config);

/* Makes and starts the machine (power on). NULL when the file is refused or
 * the machine cannot be made, with one line in error (error_size bytes,
 * may be 0). */
korvex_machine *korvex_open(const korvex_config *config, char *error, size_t error_size);
/* Writes back a changed disk and frees the machine. Returns 0 when a disk's
 * changes were lost (its file could not be written), else 1. */
int korvex_close(korvex_machine *machine);
/* Power off and on again with another file to start (NULL: none); the
 * watches stay. 0 with one line in error when the file is refused (the
 * machine then keeps running what it had). */
int korvex_start_file(korvex_machine *machine, const char *file, char *error, size_t error_size);
/* What the machine says goes nowhere (1) or to standard output (0): for
 * the whole process. */
void korvex_quiet(int quiet);

/* ---- Running ---------------------------------------------------------- */

typedef enum korvex_stop {
    KORVEX_STOP_FRAMES = 0, /* the frames ran */
    KORVEX_STOP_WRITE = 1,  /* the watched address was written (korvex_watch_write) */
    KORVEX_STOP_PC = 2,     /* the processor reached the address (korvex_stop_at) */
    KORVEX_STOP_HALT = 3    /* the processor halted (jammed) */
} korvex_stop;

/* Runs up to frames whole frames; a stop ends the run after the frame it
 * happened in. Returns why it ended. A stop is taken once: the next run
 * goes on (korvex_watch_write and korvex_stop_at arm it again). */
korvex_stop korvex_run(korvex_machine *machine, uint32_t frames);
/* Frames run since the machine started, and the machine clock (cycles). */
uint64_t korvex_frames(const korvex_machine *machine);
uint64_t korvex_cycles(const korvex_machine *machine);

/* Stop when the program writes address: writes count from the program's
 * start (an executable's first INIT or RUN call, a cartridge's start, a
 * boot sector's entry; a machine from a state at once), as korvex-run's
 * --exit-on-write. korvex_arm_at: count from the first time the processor
 * reaches arm_at instead. korvex_watch_write(machine, -1) stops watching. */
void korvex_watch_write(korvex_machine *machine, int32_t address);
void korvex_arm_at(korvex_machine *machine, int32_t arm_at);
/* The value written, for KORVEX_STOP_WRITE. */
uint8_t korvex_written(const korvex_machine *machine);
/* Stop when the processor reaches address (-1: no such stop). */
void korvex_stop_at(korvex_machine *machine, int32_t address);

/* Breakpoints, watchpoints and the instruction history belong to the
 * debugger; they will be declared here, beside the two stops above, and
 * use the same korvex_run and korvex_stop. */

/* ---- Input ------------------------------------------------------------ */

/* Types text from the next frame on, as korvex-run's --type: each key held
 * 3 frames, then 3 frames up; "\n" is RETURN, "\t" TAB, "\x1b" ESC, "\b"
 * DELETE. Returns 0 (and types nothing) when a character has no key. Texts
 * given while one is being typed follow it. */
int korvex_type(korvex_machine *machine, const char *text);
/* 1 once after the program waited for a key (read the keyboard with none
 * pending) since the last call. */
int korvex_key_waited(korvex_machine *machine);
/* A key of the keyboard by its code (KBCODE: key code, +0x40 shift, +0x80
 * control) down, and up. */
void korvex_key_down(korvex_machine *machine, uint8_t code);
void korvex_key_up(korvex_machine *machine);
/* Console keys (1 START, 2 SELECT, 4 OPTION) held or let go. */
void korvex_console(korvex_machine *machine, uint8_t keys, int pressed);
/* Joystick 0: the directions pushed (1 up, 2 down, 4 left, 8 right; 0 none)
 * and the trigger, held until changed. */
void korvex_joystick(korvex_machine *machine, uint8_t directions, int fire);

/* ---- Memory and registers --------------------------------------------- */

uint8_t korvex_peek(const korvex_machine *machine, uint16_t address);
/* size bytes from address, wrapping at $FFFF. */
void korvex_read(const korvex_machine *machine, uint16_t address, uint8_t *bytes, size_t size);
/* Writes RAM as a store of the processor would (a ROM or chip register
 * address is left alone). Returns the bytes written. */
size_t korvex_write(korvex_machine *machine, uint16_t address, const uint8_t *bytes, size_t size);

typedef struct korvex_registers {
    uint8_t a, x, y, s, p; /* p as PHP pushes it */
    uint16_t pc;
} korvex_registers;
korvex_registers korvex_get_registers(const korvex_machine *machine);
void korvex_set_registers(korvex_machine *machine, const korvex_registers *registers);
/* The registers where the last stop happened (PC past a writing
 * instruction, at the address for KORVEX_STOP_PC). */
korvex_registers korvex_stop_registers(const korvex_machine *machine);

/* ---- What the machine shows and says ----------------------------------- */

/* The screen's text of the last frame (korvex-run --screen-text), lines
 * ended by '\n', NUL-terminated in size bytes. Returns the length of the
 * whole text. */
size_t korvex_screen_text(const korvex_machine *machine, char *text, size_t size);
/* The text the program wrote to E: through CIO since the last call (end of
 * line as '\n'), as korvex-run --print; collected once korvex_collect_print
 * is on. Returns the length of the whole text. */
void korvex_collect_print(korvex_machine *machine, int on);
size_t korvex_take_print(korvex_machine *machine, char *text, size_t size);
/* The picture: 456 x 312 colour indices, one byte a pixel, rows of *pitch
 * bytes (the window shows rows 8-247, columns 88-423). */
const uint8_t *korvex_picture(const korvex_machine *machine, uint32_t *width, uint32_t *height,
                              uint32_t *pitch);
/* The machine's palette (its video standard's): 256 colours of 3 bytes
 * (red, green, blue). */
void korvex_palette(const korvex_machine *machine, uint8_t rgb[768]);
/* The full machine's sound since the last call, 16-bit mono at rate (set
 * with korvex_sound_rate, default 44100): up to size samples. The machine
 * keeps the last 16384 samples (a third of a second at 44100): read at
 * least that often, as korvex-run does after every frame. */
void korvex_sound_rate(korvex_machine *machine, uint32_t rate);
size_t korvex_sound(korvex_machine *machine, int16_t *samples, size_t size);

/* ---- Save states ------------------------------------------------------ */

/* The state (korvex-run's --save-state format) into bytes; returns its
 * size, and writes it only when it fits in size. */
size_t korvex_save_state(const korvex_machine *machine, uint8_t *bytes, size_t size);
/* Puts the machine in the state; 0 with one line in error when refused
 * (the machine is then unchanged). */
int korvex_load_state(korvex_machine *machine, const uint8_t *bytes, size_t size, char *error,
                      size_t error_size);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
