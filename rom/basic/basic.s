; Korvex BASIC: the built-in BASIC cartridge ($8000-$BFFF), one assembly
; unit made of the pieces below. basic.cfg places the segments.
;
; It speaks the language and the tokenized program format of the machine's
; BASIC (token numbers, name and value tables, statement table, SAVE files)
; and runs on any OS with the standard CIO and floating-point entry points.

.setcpu "6502"
.include "basic.inc"

.segment "CODE"
.include "main.s"           ; start, the editor loop, errors, memory moves
.include "tokenize.s"       ; a typed line into tokens
.include "list.s"           ; tokens back into text
.include "eval.s"           ; expressions
.include "funcs.s"          ; the functions
.include "trig.s"           ; SIN, COS, ATN
.include "stmt.s"           ; statements: flow, variables, DATA
.include "io.s"             ; I/O, graphics, sound, LIST, ENTER, SAVE, LOAD
.include "tables.s"         ; names, syntax and dispatch tables

.segment "CARTHDR"
        .word   Start           ; $BFFA run address
        .byte   0               ; $BFFC a cartridge is present
        .byte   $05             ; $BFFD start it; the disk may boot first
        .word   InitRts         ; $BFFE init address
