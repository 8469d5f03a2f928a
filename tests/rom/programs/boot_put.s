; Two boot sectors at $3000: opens S: on IOCB 6 in the graphics mode at
; Mode with ICAX1 from Aux1 ($0C full screen, $1C with the text window),
; puts the cursor at Row / Col, then PUTs the Count bytes at Bytes one at a
; time (PUT CHARACTERS of length 0, the byte in A). Statuses: OPEN to
; $0600, each PUT to $0601 on; $0680 = 1 at the end.
;
; The test writes the bytes and the settings into the image: they are in
; sector 2, Bytes at its start ($3080, up to $30EF), the settings after the
; device name.
.include "atari.inc"

Bytes   = $3080
Count   = $30F8
Row     = $30F9
Col     = $30FA                 ; 2 bytes
Aux1    = $30FC
Mode    = $30FD

        .org    $3000
        .byte   0, 2            ; flags, two boot sectors
        .word   $3000           ; load address
        .word   InitRts         ; DOSINI
        ldx     #$60
        lda     #OPEN
        sta     ICCOM,x
        lda     #<SName
        sta     ICBAL,x
        lda     #>SName
        sta     ICBAH,x
        lda     Aux1
        sta     ICAX1,x
        lda     Mode
        sta     ICAX2,x
        jsr     CIOV
        sty     $0600
        lda     Row
        sta     ROWCRS
        lda     Col
        sta     COLCRS
        lda     Col+1
        sta     COLCRS+1
        ldx     #$60
        lda     #PUTCHR
        sta     ICCOM,x
        lda     #0              ; length 0: the byte in A
        sta     ICBLL,x
        sta     ICBLH,x
        ldy     #0
Next:   cpy     Count
        beq     End
        sty     $CB
        lda     Bytes,y
        ldx     #$60
        jsr     CIOV
        tya
        ldy     $CB
        sta     $0601,y
        iny
        jmp     Next
End:    inc     $0680
Done:   jmp     Done
        .res    $307F - *, 0
InitRts:
        rts
; --- sector 2: the bytes, the device name, the settings
        .res    $30F0 - *, 0
SName:  .byte   "S:", $9B
        .res    $3100 - *, 0
