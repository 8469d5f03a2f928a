; One boot sector at $3000 that calls SIOV three times: read sector 5 to
; $4000, read sector 900 (past the image) to $4100, status to $4200; the
; three results to $0600-$0602, then $0603 = 1.
.include "atari.inc"

        .org    $3000
        .byte   0, 1            ; flags, one boot sector
        .word   $3000           ; load address
        .word   InitRts         ; DOSINI
        lda     #$31            ; drive 1
        sta     DDEVIC
        lda     #1
        sta     DUNIT
        lda     #7
        sta     DTIMLO
        lda     #128
        sta     DBYTLO
        lda     #0
        sta     DBYTHI
        sta     DBUFLO
        sta     DAUX2
        lda     #$40
        sta     DBUFHI
        lda     #'R'
        sta     DCOMND
        lda     #$40            ; data in
        sta     DSTATS
        lda     #5
        sta     DAUX1
        jsr     SIOV
        sty     $0600
        lda     #$41
        sta     DBUFHI
        lda     #$40
        sta     DSTATS
        lda     #<900
        sta     DAUX1
        lda     #>900
        sta     DAUX2
        jsr     SIOV
        sty     $0601
        lda     #$42
        sta     DBUFHI
        lda     #'S'
        sta     DCOMND
        lda     #$40
        sta     DSTATS
        lda     #4
        sta     DBYTLO
        jsr     SIOV
        sty     $0602
        inc     $0603
        jmp     Idle
        .assert * <= $307C, error, "the code runs into the loop at $307C"
        .res    $307C - *, 0
Idle:   jmp     Idle
InitRts:
        rts
