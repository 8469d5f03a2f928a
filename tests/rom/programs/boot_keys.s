; One boot sector at $3000: SHFLOK = 0 (lower case), open K: on IOCB 1,
; read eight keys with GET CHARACTERS of length 0 into $0600-$0607 and
; their statuses into $0608-$060F ($0620 counts them), then loop.
.include "atari.inc"

        .org    $3000
        .byte   0, 1            ; flags, one boot sector
        .word   $3000           ; load address
        .word   InitRts         ; DOSINI
        lda     #0
        sta     SHFLOK
        sta     $0620
        ldx     #$10
        lda     #OPEN
        sta     ICCOM,x
        lda     #<KName
        sta     ICBAL,x
        lda     #>KName
        sta     ICBAH,x
        lda     #4              ; read
        sta     ICAX1,x
        jsr     CIOV
Next:   ldx     #$10
        lda     #GETCHR
        sta     ICCOM,x
        lda     #0
        sta     ICBLL,x
        sta     ICBLH,x
        jsr     CIOV
        ldx     $0620
        sta     $0600,x
        tya
        sta     $0608,x
        inc     $0620
        cpx     #7
        bne     Next
Done:   jmp     Done
        .res    $307C - *, 0
KName:  .byte   "K:", $9B
InitRts:
        rts
