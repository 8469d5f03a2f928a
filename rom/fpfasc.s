; FASC ($D8E6): FR0 as text at LBUFF, INBUFF pointing to it; the last
; character has bit 7 set. Plain decimals for 1 to 10 integer digits and
; for 0.x and 0.0x, otherwise d.dddE+nn. The ten mantissa digits go one a
; byte to FR2..DIGRT ($E6-$EF), an eleventh 0 after them ($F0).
.proc FascBody
        lda     #<LBUFF
        sta     INBUFF
        lda     #>LBUFF
        sta     INBUFF+1
        ldy     #0
        lda     FR0
        bne     nonzero
        lda     #'0'
        jmp     last
nonzero:
        bpl     spread0
        lda     #'-'
        sta     LBUFF
        iny
spread0:
        sty     ZTEMP3
        ldx     #4
spread: txa
        asl     a
        tay
        lda     FR0+1,x
        pha
        lsr     a
        lsr     a
        lsr     a
        lsr     a
        sta     FR2,y
        pla
        and     #$0F
        sta     FR2+1,y
        dex
        bpl     spread
        lda     #0
        sta     FR2+10
        ldy     ZTEMP3
        ; s = first digit shown (a leading 0 is dropped), k = digits before
        ; the point = 2 (E - 64) + 2 - s, last = last non-zero digit
        ldx     #0
        lda     FR2
        bne     s0
        inx
s0:     stx     ZTEMP1
        lda     FR0
        and     #$7F
        sec
        sbc     #63
        asl     a
        sec
        sbc     ZTEMP1
        sta     ZTEMP1+1
        ldx     #9
find:   lda     FR2,x
        bne     found
        dex
        bne     find
found:  stx     ZTEMP4
        lda     ZTEMP1+1
        beq     small
        cmp     #$FF
        beq     small
        cmp     #11
        bcs     sci             ; (negative k reads as 128 and up)
        ldx     ZTEMP1          ; k digits, then the fraction
int:    lda     FR2,x
        ora     #'0'
        sta     LBUFF,y
        iny
        inx
        dec     ZTEMP1+1
        bne     int
        cpx     ZTEMP4
        beq     frac
        bcs     finish
frac:   lda     #'.'
        sta     LBUFF,y
        iny
fdig:   lda     FR2,x
        ora     #'0'
        sta     LBUFF,y
        iny
        inx
        cpx     ZTEMP4
        bcc     fdig
        beq     fdig
finish: dey
        lda     LBUFF,y
        jmp     last
small:  lda     #'0'            ; 0.x or 0.0x
        sta     LBUFF,y
        iny
        lda     #'.'
        sta     LBUFF,y
        iny
        lda     ZTEMP1+1
        beq     sdig
        lda     #'0'
        sta     LBUFF,y
        iny
sdig:   ldx     ZTEMP1
        jmp     fdig
sci:    ldx     ZTEMP1          ; d.ddd
        lda     FR2,x
        ora     #'0'
        sta     LBUFF,y
        iny
        inx
        cpx     ZTEMP4
        beq     sfrac
        bcs     expo
sfrac:  lda     #'.'
        sta     LBUFF,y
        iny
sdig2:  lda     FR2,x
        ora     #'0'
        sta     LBUFF,y
        iny
        inx
        cpx     ZTEMP4
        bcc     sdig2
        beq     sdig2
expo:   lda     #'E'            ; E+nn with the exponent k - 1
        sta     LBUFF,y
        iny
        ldx     #'+'
        lda     ZTEMP1+1
        sec
        sbc     #1
        bpl     pos
        eor     #$FF
        clc
        adc     #1
        ldx     #'-'
pos:    pha
        txa
        sta     LBUFF,y
        iny
        pla
        cmp     #100
        bcc     tens
        sbc     #100
        pha
        lda     #'1'
        sta     LBUFF,y
        iny
        pla
tens:   ldx     #'0'
t10:    cmp     #10
        bcc     ones
        sbc     #10
        inx
        bne     t10
ones:   pha
        txa
        sta     LBUFF,y
        iny
        pla
        ora     #'0'
last:   ora     #$80
        sta     LBUFF,y
        clc
        rts
.endproc
