; Three boot sectors at $3000 that read the sectors of Table one after the
; other through SIOV (to $4000) and ask for the drive's status after each.
; Read i leaves 8 bytes at $0600 + 8 i: Y, the first and the last byte
; read, the frames the read took (RTCLOK+2 before and after SIOV), the
; status bytes 0 and 1, and two zeros; then $06FF = the reads made.
.include "atari.inc"

Result  = $CB                   ; offset of the next result
Entry   = $CC                   ; offset of the next sector in Table
Start   = $CD                   ; RTCLOK+2 at the read's start

        .org    $3000
        .byte   0, 3            ; flags, three boot sectors
        .word   $3000           ; load address
        .word   InitRts         ; DOSINI
        lda     #0
        sta     Result
        sta     Entry
Next:   ldx     Entry
        lda     Table,x
        ora     Table+1,x
        beq     Done
        lda     Table,x
        sta     DAUX1
        lda     Table+1,x
        sta     DAUX2
        lda     #'R'
        ldx     #<$4000
        ldy     #>$4000
        jsr     Command
        lda     RTCLOK+2
        sta     Start
        jsr     SIOV
        ldx     Result
        tya
        sta     $0600,x
        lda     $4000
        sta     $0601,x
        lda     $407F
        sta     $0602,x
        lda     RTCLOK+2
        sec
        sbc     Start
        sta     $0603,x
        lda     #'S'
        ldx     #<DVSTAT
        ldy     #>DVSTAT
        jsr     Command
        lda     #4
        sta     DBYTLO
        jsr     SIOV
        ldx     Result
        lda     DVSTAT
        sta     $0604,x
        lda     DVSTAT+1
        sta     $0605,x
        txa
        clc
        adc     #8
        sta     Result
        inc     Entry
        inc     Entry
        jmp     Next
Done:   lda     Entry
        lsr     a
        sta     $06FF
Idle:   jmp     Idle

; A command (A) for drive 1 with the buffer at X (low) and Y (high): 128
; bytes in, a time-out of 7 (a lost sector takes the drive turns).
Command:
        sta     DCOMND
        stx     DBUFLO
        sty     DBUFHI
        lda     #$31
        sta     DDEVIC
        lda     #1
        sta     DUNIT
        lda     #7
        sta     DTIMLO
        lda     #$40
        sta     DSTATS
        lda     #128
        sta     DBYTLO
        lda     #0
        sta     DBYTHI
InitRts:
        rts

; The sectors read, in order (0 ends): see tests/chips/atx_drive_test.cpp.
Table:  .word   19, 19, 26, 20, 21, 22, 22, 23, 23, 24, 25, 27, 0
        .assert * <= $3180, error, "the program is longer than its three sectors"
