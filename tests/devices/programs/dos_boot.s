; Boot sector of the D: tests' disks: one sector at $0700 that hands the
; OS's last step (DOSVEC) to a routine loading D:FILES.XEX with XIO 40 and
; keeping its status at $06FF, then waiting. Works only with a D: device
; in the OS: the built-in ROM's.
        .include "atari.inc"
        .org    $0700
        .byte   0, 1            ; flags, one sector
        .word   $0700           ; load address
        .word   done            ; DOSINI: nothing to do
        lda     #<start
        sta     DOSVEC
        lda     #>start
        sta     DOSVEC+1
        clc
done:   rts
start:  ldx     #$10
        lda     #40             ; XIO 40: binary load and run
        sta     ICCOM,x
        lda     #<name
        sta     ICBAL,x
        lda     #>name
        sta     ICBAH,x
        jsr     CIOV
        sty     $06FF
wait:   jmp     wait
name:   .byte   "D:FILES.XEX", $9B
        .res    $0780 - *, 0
