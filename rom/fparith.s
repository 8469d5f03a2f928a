; FADD, FSUB, FMUL, FDIV (included by fp.s right after FDIV's entry).
;
; A number is exponent byte E (bit 7 sign) and mantissa digits m1..m5,
; each a BCD byte 00-99: value = m1.m2m3m4m5 (base 100) x 100^(E-64), with
; m1 <> 0; zero has E = 0. Work registers: FR2 ($E6-$EB) holds six result
; digits (the sixth rounds), FRE ($DA-$DF) an aligned operand, FRX..DIGRT
; ($EC-$F1) the rest of a product or quotient. ZTEMP1 = exponent being
; built (16 bits, biased), ZTEMP3 = counters and the result sign.
; Decimal mode is on only inside the digit loops.

RSIGN   = ZTEMP3+1              ; sign of the result (bit 7)
EXPLO   = ZTEMP1                ; biased exponent of FR2[0], 16 bits
EXPHI   = ZTEMP1+1

; FSUB: FR0 = FR0 - FR1 (FR1 is left as it was).
FsubBody:
        lda     #$80
        bne     AddSub
; FADD: FR0 = FR0 + FR1.
FaddBody:
        lda     #$00
.proc AddSub
        sta     FRX             ; sign flip applied to FR1
        lda     FR1
        bne     second
        clc                     ; x +- 0 = x
        rts
second: lda     FR0
        bne     both
        ldx     #5              ; 0 +- y = +-y
copy:   lda     FR1,x
        sta     FR0,x
        dex
        bpl     copy
        lda     FR0
        eor     FRX
        sta     FR0
        clc
        rts
both:   ; X, Y = offsets (from FR0) of the operand with the larger and the
        ; smaller exponent; EEXP/ESIGN = their exponent bytes (with sign)
        lda     FR1
        eor     FRX
        sta     ESIGN
        lda     FR0
        sta     EEXP
        ldx     #0
        ldy     #FR1-FR0
        lda     ESIGN
        and     #$7F
        sta     ZTEMP4
        lda     EEXP
        and     #$7F
        cmp     ZTEMP4
        bcs     ordered
        ldx     #FR1-FR0
        ldy     #0
        lda     EEXP
        pha
        lda     ESIGN
        sta     EEXP
        pla
        sta     ESIGN
ordered:
        sty     ZTEMP4+1        ; smaller one
        ; FR2 = larger mantissa, guard 0
        ldy     #0
big:    lda     FR0+1,x
        sta     FR2,y
        inx
        iny
        cpy     #5
        bne     big
        lda     #0
        sta     FR2+5
        ; d = difference of the exponents; FRE = smaller mantissa >> d bytes
        lda     EEXP
        and     #$7F
        sta     EXPLO
        lda     #0
        sta     EXPHI
        lda     ESIGN
        and     #$7F
        sta     ZTEMP4
        lda     EXPLO
        sec
        sbc     ZTEMP4
        sta     DIGRT
        ldy     #5
fill:   tya
        sec
        sbc     DIGRT
        bcc     zero
        cmp     #5
        bcs     zero
        adc     ZTEMP4+1
        tax
        lda     FR0+1,x
        jmp     put
zero:   lda     #0
put:    sta     FRE,y
        dey
        bpl     fill
        lda     EEXP
        and     #$80
        sta     RSIGN
        lda     EEXP
        eor     ESIGN
        bmi     subtract
        ; same signs: add
        sed
        clc
        ldx     #5
add:    lda     FR2,x
        adc     FRE,x
        sta     FR2,x
        dex
        bpl     add
        cld
        bcc     done
        ldx     #4              ; carried out: one digit more at the top
shr:    lda     FR2,x
        sta     FR2+1,x
        dex
        bpl     shr
        lda     #1
        sta     FR2
        inc     EXPLO
        jmp     FpNormalise     ; (rounds with the digit shifted down)
subtract:
        sed
        sec
        ldx     #5
sub:    lda     FR2,x
        sbc     FRE,x
        sta     FR2,x
        dex
        bpl     sub
        bcs     nonneg
        sec                     ; the smaller one was larger: negate
        ldx     #5
neg:    lda     #0
        sbc     FR2,x
        sta     FR2,x
        dex
        bpl     neg
        lda     RSIGN
        eor     #$80
        sta     RSIGN
nonneg: cld
done:   jmp     FpNormalise
.endproc

; FMUL: FR0 = FR0 x FR1.
.proc FmulBody
        lda     FR0
        beq     zero0
        lda     FR1
        bne     nonzero
zero0:  jmp     FpZero
nonzero:
        lda     FR0
        eor     FR1
        and     #$80
        sta     RSIGN
        ; exponent of the product's first digit pair: e0 + e1 - 64 + 1
        lda     FR0
        and     #$7F
        sta     EXPLO
        lda     FR1
        and     #$7F
        clc
        adc     EXPLO
        sta     EXPLO
        lda     #0
        adc     #0
        sta     EXPHI
        lda     EXPLO
        sec
        sbc     #63
        sta     EXPLO
        lda     EXPHI
        sbc     #0
        sta     EXPHI
        ; product digits P[0..9] at FR2 ($E6-$EF)
        ldx     #9
clear:  lda     #0
        sta     FR2,x
        dex
        bpl     clear
        lda     #5              ; multiplier digit j = 5 .. 1
        sta     ZTEMP3
digit:  ldx     ZTEMP3
        lda     FR1,x
        jsr     BcdToBinary
        sta     ZTEMP4          ; times to add FR0's mantissa
        beq     nextd
again:  ; P[j .. j+4] += m1..m5, carries on into P[j-1] ...
        lda     ZTEMP3
        clc
        adc     #4
        tay
        ldx     #4
        sed
        clc
add:    lda     a:FR2,y
        adc     FR0+1,x
        sta     a:FR2,y
        dey
        dex
        bpl     add
carry:  bcc     added
        lda     a:FR2,y
        adc     #0
        sta     a:FR2,y
        dey
        bpl     carry
added:  cld
        dec     ZTEMP4
        bne     again
nextd:  dec     ZTEMP3
        bne     digit
        ; P[0] = 0: the product starts one pair lower; keep P[6] for rounding
        lda     FR2
        bne     norm
        ldx     #0
shl:    lda     FR2+1,x
        sta     FR2,x
        inx
        cpx     #9
        bne     shl
        lda     EXPLO
        bne     decl
        dec     EXPHI
decl:   dec     EXPLO
norm:   jmp     FpNormalise
zero:   jmp     FpZero
.endproc

; FDIV: FR0 = FR0 / FR1; carry set for a division by zero.
.proc FdivBody
        lda     FR1
        bne     divisor
        sec
        rts
divisor:
        lda     FR0
        bne     dividend
        jmp     FpZero
dividend:
        eor     FR1
        and     #$80
        sta     RSIGN
        ; exponent of the quotient's first digit: e0 - e1 + 64
        lda     FR0
        and     #$7F
        clc
        adc     #64
        sta     EXPLO
        lda     #0
        sta     EXPHI
        lda     FR1
        and     #$7F
        sta     ZTEMP4
        lda     EXPLO
        sec
        sbc     ZTEMP4
        sta     EXPLO
        lda     EXPHI
        sbc     #0
        sta     EXPHI
        ; remainder FRE = 0, m1..m5 of FR0; divisor FR2 = 0, m1..m5 of FR1
        ldx     #4
load:   lda     FR0+1,x
        sta     FRE+1,x
        lda     FR1+1,x
        sta     FR2+1,x
        dex
        bpl     load
        lda     #0
        sta     FRE
        sta     FR2
        ; dividend mantissa below the divisor's: one digit pair lower, so
        ; that the first quotient digit is not 0 and six digits round
        sed
        sec
        ldx     #5
compare: lda    FRE,x
        sbc     FR2,x
        dex
        bpl     compare
        cld
        bcs     six
        ldx     #0
pre:    lda     FRE+1,x
        sta     FRE,x
        inx
        cpx     #5
        bne     pre
        lda     #0
        sta     FRE+5
        lda     EXPLO
        bne     decl
        dec     EXPHI
decl:   dec     EXPLO
six:    ; six quotient digits to FRX..DIGRT ($EC-$F1)
        ldy     #0
qdigit: lda     #0
        sta     ZTEMP4          ; the digit, counted in BCD
trial:  sed
        sec
        ldx     #5
tsub:   lda     FRE,x
        sbc     FR2,x
        sta     FRE,x
        dex
        bpl     tsub
        bcc     over
        lda     ZTEMP4
        adc     #0              ; (carry is set: + 1)
        sta     ZTEMP4
        cld
        jmp     trial
over:   clc                     ; one too many: add the divisor back
        ldx     #5
tadd:   lda     FRE,x
        adc     FR2,x
        sta     FRE,x
        dex
        bpl     tadd
        cld
        lda     ZTEMP4
        sta     FRX,y
        ; remainder x 100
        ldx     #0
shl:    lda     FRE+1,x
        sta     FRE,x
        inx
        cpx     #5
        bne     shl
        lda     #0
        sta     FRE+5
        iny
        cpy     #6
        bne     qdigit
        ; the six digits into FR2 for packing
        ldx     #5
move:   lda     FRX,x
        sta     FR2,x
        dex
        bpl     move
        jmp     FpNormalise
zero:   jmp     FpZero
.endproc

; FR2[0..5] (digits; FR2[0] may be 0) with exponent EXPHI/EXPLO of FR2[0]
; and sign RSIGN -> FR0: leading zero digits shifted out, the sixth digit
; rounded, range checked (too small: 0; too large: carry set).
.proc FpNormalise
        ldy     #6
lead:   lda     FR2
        bne     round
        dey
        beq     FpZero          ; all digits 0
        ldx     #0
shl:    lda     FR2+1,x
        sta     FR2,x
        inx
        cpx     #5
        bne     shl
        lda     #0
        sta     FR2+5
        lda     EXPLO
        bne     decl
        dec     EXPHI
decl:   dec     EXPLO
        jmp     lead
round:  lda     FR2+5
        cmp     #$50
        bcc     FpPack
        sed
        sec
        ldx     #4
incl:   lda     FR2,x
        adc     #0
        sta     FR2,x
        dex
        bpl     incl
        cld
        bcc     FpPack
        lda     #1              ; 99.99... rounded up to 100
        sta     FR2
        inc     EXPLO
        bne     FpPack
        inc     EXPHI
        ; fall into FpPack
.endproc

; FR0 = sign RSIGN, exponent EXPHI/EXPLO, digits FR2[0..4].
.proc FpPack
        lda     EXPHI
        bmi     FpZero          ; below 100^-64: zero
        bne     over
        lda     EXPLO
        beq     FpZero          ; exponent byte 0 is zero
        cmp     #FP_EXP_MAX+1   ; above 99.99999999 x 100^48 (9.99999999E+97)
        bcs     over
        ora     RSIGN
        sta     FR0
        ldx     #4
copy:   lda     FR2,x
        sta     FR0+1,x
        dex
        bpl     copy
        clc
        rts
over:   sec
        rts
.endproc

; FR0 = 0.
.proc FpZero
        lda     #0
        ldx     #5
loop:   sta     FR0,x
        dex
        bpl     loop
        clc
        rts
.endproc
