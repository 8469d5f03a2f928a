; Korvex system ROM: one assembly unit made of the pieces below. The linker
; configuration korvex.cfg places the segments; see each file for its part.

.setcpu "6502"
.include "korvex.inc"

.include "reset.s"          ; reset, cold and warm start, jump table, vectors
.include "interrupts.s"     ; NMI/IRQ dispatch, VBI, SETVBV, keyboard IRQ
.include "cio.s"            ; CIO, IOCBs, handler tables, C:
.include "printer.s"        ; P: over the serial bus
.include "editor.s"         ; E: screen editor on the text screen
.include "screen.s"         ; S: display modes, text window
.include "keyboard.s"       ; K: and the key table
.include "sio.s"            ; SIOV and DSKINV
.include "cassette.s"       ; C:, the cassette recorder
.include "dos.s"            ; D: (the file system runs in the host)
.include "boot.s"           ; disk boot, start screen, monitor entry
.include "monitor.s"        ; the monitor in the self-test part
.include "disasm_tables.s"  ; the monitor's disassembler tables
.include "fp.s"             ; the floating-point package: AFP, FASC, IFP, FPI,
                            ; FADD-FDIV, EXP/LOG, PLYEVL, moves (fp*.s)
.include "font.s"           ; the character set at $E000
