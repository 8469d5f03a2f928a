; One boot sector at $3000 that writes drive 1 without end: pass n (from 1)
; puts sectors 4-20 in turn, each filled with the byte n; then the next
; pass. The pass number is kept at $0600.
.include "atari.inc"

Pass    = $0600
Next    = $CB                   ; sector being written

        .org    $3000
        .byte   0, 1            ; flags, one boot sector
        .word   $3000           ; load address
        .word   InitRts         ; DOSINI
        lda     #1
        sta     DUNIT
        sta     Pass
        lda     #0
        sta     DBUFLO
        sta     DAUX2
        lda     #$40
        sta     DBUFHI
pass:   ldx     #0
        lda     Pass
fill:   sta     $4000,x
        inx
        bpl     fill
        lda     #4
        sta     Next
sector: lda     Next
        sta     DAUX1
        lda     #'P'
        sta     DCOMND
        jsr     DSKINV
        inc     Next
        lda     Next
        cmp     #21
        bne     sector
        inc     Pass
        jmp     pass
        .assert * <= $307F, error, "the code runs into the DOSINI routine"
        .res    $307F - *, 0
InitRts:
        rts
