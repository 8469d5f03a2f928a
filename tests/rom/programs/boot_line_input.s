; One boot sector at $3000: forever GET RECORD on IOCB 0 (120 bytes to
; $0680), then the length to $0678, the status to $0679, and $067A + 1.
.include "atari.inc"

        .org    $3000
        .byte   0, 1            ; flags, one boot sector
        .word   $3000           ; load address
        .word   InitRts         ; DOSINI
Line:   ldx     #0
        lda     #GETREC
        sta     ICCOM,x
        lda     #$80
        sta     ICBAL,x
        lda     #$06
        sta     ICBAH,x
        lda     #120
        sta     ICBLL,x
        lda     #0
        sta     ICBLH,x
        jsr     CIOV
        sty     $0679
        lda     ICBLL,x
        sta     $0678
        inc     $067A
        jmp     Line
        .res    $307F - *, 0
InitRts:
        rts
