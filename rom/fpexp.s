; EXP10 (included by fp.s at its entry, $DDCC): FR0 = 10^FR0.
;
; x = n + f with n whole and 0 <= f < 1; n = 2k + b with b 0 or 1. Then
; 10^x = 100^k x 10^b x 10^f: 10^f comes from a polynomial (PLYEVL), the
; x 10 is exact on its 9 digits, and k goes straight into the exponent
; byte. Results beyond 9.99999999E+97 set carry; below the smallest number (x below
; about -126) the result is 0 with carry clear, as FMUL's underflow.
; FPSCR holds x's exponent byte (its sign), FPSCR+1 n. EXP uses the split
; and the scaling on its own (fplog.s).
.proc Exp10Body
        jsr     Exp10Split
        ; fall into Exp10Scale
.endproc

; FR0 = 10^FR0 x 10^n, n the signed byte in FPSCR+1, FR0 in [0, 1] (EXP's
; may be a little outside: the polynomial holds there too).
.proc Exp10Scale
        lda     #11
        ldx     #<Exp10Poly
        ldy     #>Exp10Poly
        jsr     PLYEVL          ; 10^f, 1 <= . <= 10
        bcs     ret
        lda     FPSCR+1
        lsr     a
        bcc     even
        ldx     #<FpTen         ; n odd: x 10
        ldy     #>FpTen
        jsr     FLD1R
        jsr     FMUL
even:   lda     FPSCR+1
        cmp     #$80
        ror     a               ; k = n / 2, rounded down
        clc
        adc     FR0             ; E + k, from 0 (k < 0) to $80
        beq     under
        cmp     #FP_EXP_MAX+1
        bcs     over
store:  sta     FR0
        clc
ret:    rts
under:  jsr     ZFR0
        clc
        rts
over:   sec
        rts
.endproc


; n = the whole part of FR0 rounded down (signed byte in FPSCR+1), FR0 =
; the rest, 0 <= FR0 < 1. For |x| >= 128 it returns to its caller's caller
; with 0 (x negative, carry clear) or carry set.
.proc Exp10Split
        lda     FR0
        and     #$7F
        cmp     #$40
        bcs     whole
        ldx     #FR1            ; |x| < 1: no whole part
        jsr     ZF1
        lda     #0
        beq     split
whole:  cmp     #$42
        bcc     below           ; |x| >= 10000: 0 or overflow
        jmp     big
below:
        tay
        jsr     FMOVE           ; FR1 = x, fraction digits cleared below
        lda     FR1+1
        jsr     BcdToBinary
        ldx     #2              ; first fraction digit pair
        cpy     #$41
        bne     clear
        cmp     #1              ; 1xx.xx: at most 127.99...
        bne     big
        lda     FR1+2
        cmp     #$28
        bcs     big
        jsr     BcdToBinary
        adc     #100            ; (carry clear)
        ldx     #3
clear:  pha
        lda     #0
clr:    sta     FR1,x
        inx
        cpx     #6
        bne     clr
        pla
split:  sta     FPSCR+1         ; n = |whole part|
        lda     FR0
        sta     FPSCR           ; the sign of x
        jsr     FSUB            ; FR0 = fraction, exact, with x's sign
        bit     FPSCR
        bpl     done
        lda     #0              ; x < 0: n = -n, and a fraction -g is
        sec                     ; 1 - g with n one lower
        sbc     FPSCR+1
        sta     FPSCR+1
        lda     FR0
        beq     done
        dec     FPSCR+1
        ldx     #<FpOne
        ldy     #>FpOne
        jsr     FLD1R
        jsr     FADD
done:   rts
big:    pla                     ; (the caller's return address)
        pla
        lda     FR0
        bmi     zero
        sec
        rts
zero:   jsr     ZFR0
        clc
        rts
.endproc

; 10^f for 0 <= f <= 1, highest power first: the degree-10 polynomial
; through 10^f at the 11 Chebyshev nodes of [0, 1]
; (interpolated at 40 digits with Python's mpmath in Chebyshev form, then
; turned into powers of the argument, coefficients rounded to the number
; format); worst relative
; error of the rounded polynomial on the range 6.7E-10.
Exp10Poly:
        .byte   $3E, $37, $52, $95, $86, $64   ;  0.003752958664
        .byte   $BE, $23, $76, $07, $56, $97   ; -0.002376075697
        .byte   $3F, $03, $04, $19, $27, $57   ;  0.0304192757
        .byte   $3F, $05, $85, $96, $71, $99   ;  0.0585967199
        .byte   $3F, $21, $22, $48, $91, $98   ;  0.2122489198
        .byte   $3F, $53, $75, $35, $84, $88   ;  0.5375358488
        .byte   $40, $01, $17, $16, $57, $22   ;  1.17165722
        .byte   $40, $02, $03, $46, $27, $79   ;  2.03462779
        .byte   $40, $02, $65, $09, $52, $33   ;  2.65095233
        .byte   $40, $02, $30, $25, $85, $01   ;  2.30258501
FpOne:  .byte   $40, $01, $00, $00, $00, $00   ;  1
FpTen:  .byte   $40, $10, $00, $00, $00, $00
