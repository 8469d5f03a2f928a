; Korvex BASIC: the built-in BASIC cartridge ($A000-$BFFF, two 8 KiB banks:
; see banks.inc), one assembly unit made of the pieces below. basic.cfg
; places the segments: bank 0 holds COMMON and HOT, bank 1 the same COMMON
; and COLD, each bank the cartridge header.
;
; It speaks the language and the tokenized program format of the machine's
; BASIC (token numbers, name and value tables, statement table, SAVE files)
; and runs on any OS with the standard CIO and floating-point entry points.

.setcpu "6502"
.include "basic.inc"
.include "banks.inc"        ; the banks, the switch, the far calls

.include "main.s"           ; start, the editor loop, errors, the run loop
.include "tokenize.s"       ; a typed line into tokens
.include "list.s"           ; tokens back into text
.include "eval.s"           ; expressions
.include "funcs.s"          ; the functions
.include "trig.s"           ; SIN, COS, ATN
.include "stmt.s"           ; statements: flow, variables, DATA
.include "io.s"             ; I/O, graphics, sound, LIST, ENTER, SAVE, LOAD
.include "tables.s"         ; names, syntax and dispatch tables

; What both banks hold: assembled twice from the same text, once for each
; bank at the same address. Bank 1's copy is a scope of its own; its labels
; must land where bank 0's are, so that its bytes are the same.
.segment "COMMON"
CommonStart:
.include "common.s"         ; entries, output, memory moves, far calls
CommonEnd:
.segment "COMMONCOPY"
.scope Bank1
CommonStart:
.include "common.s"
CommonEnd:
.endscope
.assert Bank1::CommonStart = CommonStart, lderror, "bank 1's COMMON must start where bank 0's does"
.assert Bank1::CommonEnd = CommonEnd, lderror, "bank 1's COMMON must end where bank 0's does"

; The same header in both banks.
.repeat 2, bank
.segment .sprintf("HEADER%d", bank)
        .word   Start           ; $BFFA run address
        .byte   0               ; $BFFC a cartridge is present
        .byte   $05             ; $BFFD start it; the disk may boot first
        .word   InitRts         ; $BFFE init address
.endrepeat
