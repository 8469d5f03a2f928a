; One boot sector at $3000 that formats drive 1 through DSKINV (the
; bad-sector list to $4000), then asks for its status (DVSTAT). The two
; results go to $0600-$0601, then $0602 = 1.
.include "atari.inc"

        .org    $3000
        .byte   0, 1            ; flags, one boot sector
        .word   $3000           ; load address
        .word   InitRts         ; DOSINI
        lda     #1
        sta     DUNIT
        lda     #0
        sta     DBUFLO
        sta     DAUX1
        sta     DAUX2
        lda     #$40
        sta     DBUFHI
        lda     #'!'
        sta     DCOMND
        jsr     DSKINV
        sty     $0600
        lda     #'S'
        sta     DCOMND
        jsr     DSKINV
        sty     $0601
        inc     $0602
Idle:   jmp     Idle
        .assert * <= $307F, error, "the code runs into the DOSINI routine"
        .res    $307F - *, 0
InitRts:
        rts
