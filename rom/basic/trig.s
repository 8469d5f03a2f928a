; SIN, COS and ATN, in radians or (after DEG) degrees, with the
; floating-point package's PLYEVL. The polynomials are Chebyshev fits of
; our own (errors below 1E-13 for the sine, 3E-11 for the arc tangent).

.segment "COLD"
; SIN, COS: the argument in quarter turns (x / (pi / 2), or x / 90), its
; whole part's last two bits the quadrant, the fraction f:
; sin(f quarter turns) = f x P(f^2). COS is SIN a quadrant on.
FuncSin:
        jsr     Hot_FuncArg
        lda     FR0
        and     #$80
        ldx     #0
        beq     sincos
FuncCos:
        jsr     Hot_FuncArg
        lda     #0              ; cos(-x) = cos(x)
        ldx     #1
sincos: sta     TRIGNEG
        stx     TRIGADD
        lda     FR0
        and     #$7F
        sta     FR0
        ldx     #<Fp90
        ldy     #>Fp90
        lda     DEGFLG
        bne     :+
        ldx     #<FpTwoByPi     ; radians: x 2/pi (10 digits; pi/2 has 9)
        ldy     #>FpTwoByPi
        jsr     FLD1R
        jsr     FMUL
        jmp     quarter
:       jsr     FLD1R
        jsr     FDIV
quarter:
        bcs     trigerr
        ldx     #<FPSAVE
        ldy     #>FPSAVE
        jsr     FST0R           ; q
        jsr     Hot_IntPart
        ldx     #<FPSAVE2
        ldy     #>FPSAVE2
        jsr     FST0R           ; its whole part
        jsr     FPI
        bcs     trigerr
        lda     FR0
        clc
        adc     TRIGADD         ; COS: one quadrant on
        and     #3
        sta     TRIGQ
        ldx     #<FPSAVE
        ldy     #>FPSAVE
        jsr     FLD0R
        ldx     #<FPSAVE2
        ldy     #>FPSAVE2
        jsr     FLD1R
        jsr     FSUB            ; f
        lda     TRIGQ
        lsr     a
        bcc     :+
        jsr     OneMinus        ; quadrants 1 and 3 run backwards
:       ldx     #<SinCoef
        ldy     #>SinCoef
        lda     #7
        jsr     OddPoly
        ldx     #<FpTenth
        ldy     #>FpTenth
        jsr     FLD1R
        jsr     FMUL
        lda     TRIGQ
        and     #2
        beq     :+
        lda     #$80            ; quadrants 2 and 3 are negative
:       eor     TRIGNEG
        ; fall into SignFR0
; FR0 negated when A is $80 (and FR0 is not 0).
SignFR0:
        beq     :+
        ldx     FR0
        beq     :+
        eor     FR0
        sta     FR0
:       lda     #0
        sta     VTYPE
        rts
trigerr:
        lda     #E_VALUE
        jmp     Error

; FR0 = 1 + FR0, and FR0 = 1 - FR0.
FAddOne: ldx     #<FpOne
        ldy     #>FpOne
        jsr     FLD1R
        jmp     FADD
OneMinus:
        jsr     FMOVE
        ldx     #<FpOne
        ldy     #>FpOne
        jsr     FLD0R
        jmp     FSUB

; FR0 = FR0 x P(FR0^2), P's A coefficients at X, Y (PLYEVL's order).
OddPoly:
        pha
        txa
        pha
        tya
        pha
        ldx     #<FPSAVE
        ldy     #>FPSAVE
        jsr     FST0R
        jsr     FMOVE
        jsr     FMUL
        pla
        tay
        pla
        tax
        pla
        jsr     PLYEVL
        ldx     #<FPSAVE
        ldy     #>FPSAVE
        jsr     FLD1R
        jmp     FMUL

; ATN: for |x| > 1, pi/2 - atn(1/x); above tan(pi/8), pi/4 +
; atn((x - 1) / (x + 1)); then x x P(x^2).
FuncAtn:
        jsr     Hot_FuncArg
        lda     FR0
        and     #$80
        sta     TRIGNEG
        lda     FR0
        and     #$7F
        sta     FR0
        lda     #0
        sta     TRIGQ
        ldx     #<FpOne
        ldy     #>FpOne
        jsr     FLD1R
        jsr     Hot_FCompare
        cmp     #2
        bne     small
        inc     TRIGQ           ; 1 / x
        jsr     FMOVE
        ldx     #<FpOne
        ldy     #>FpOne
        jsr     FLD0R
        jsr     FDIV
small:  ldx     #<FpTanPi8
        ldy     #>FpTanPi8
        jsr     FLD1R
        jsr     Hot_FCompare
        cmp     #2
        bne     poly
        lda     TRIGQ           ; (x - 1) / (x + 1)
        ora     #2
        sta     TRIGQ
        ldx     #<FPSAVE2
        ldy     #>FPSAVE2
        jsr     FST0R
        jsr     FAddOne
        ldx     #<FPSAVE
        ldy     #>FPSAVE
        jsr     FST0R
        ldx     #<FPSAVE2
        ldy     #>FPSAVE2
        jsr     FLD0R
        ldx     #<FpOne
        ldy     #>FpOne
        jsr     FLD1R
        jsr     FSUB
        ldx     #<FPSAVE
        ldy     #>FPSAVE
        jsr     FLD1R
        jsr     FDIV
poly:   ldx     #<AtnCoef
        ldy     #>AtnCoef
        lda     #7
        jsr     OddPoly
        ldx     #<FpTenth
        ldy     #>FpTenth
        jsr     FLD1R
        jsr     FMUL
        lda     TRIGQ
        and     #2
        beq     :+
        ldx     #<FpQuarterPi
        ldy     #>FpQuarterPi
        jsr     FLD1R
        jsr     FADD
:       lda     TRIGQ
        lsr     a
        bcc     :+
        jsr     FMOVE           ; pi/2 - a
        ldx     #<FpHalfPi
        ldy     #>FpHalfPi
        jsr     FLD0R
        jsr     FSUB
:       lda     DEGFLG
        beq     :+
        ldx     #<Fp180Pi
        ldy     #>Fp180Pi
        jsr     FLD1R
        jsr     FMUL
:       lda     TRIGNEG
        jmp     SignFR0

; 10 sin(pi/2 t) / t as a polynomial in t^2, t in [0, 1] (ten times the
; sine, so that its first coefficient keeps ten digits).
SinCoef:
        .byte   $3C, $54, $62, $54, $98, $65   ; 5.4625498646E-7
        .byte   $BD, $35, $95, $70, $57, $97   ; -3.59570579693E-5
        .byte   $3E, $16, $04, $39, $05, $21   ; 0.00160439052091
        .byte   $BF, $04, $68, $17, $53, $39   ; -0.0468175339012
        .byte   $3F, $79, $69, $26, $26, $12   ; 0.796926261221
        .byte   $C0, $06, $45, $96, $40, $97   ; -6.45964097498
        .byte   $40, $15, $70, $79, $63, $27   ; 15.7079632679
; atn(x) / x as a polynomial in x^2, |x| <= tan(pi/8).
AtnCoef:
        .byte   $3F, $04, $70, $73, $48, $14   ; 0.0470734814197
        .byte   $BF, $08, $45, $61, $92, $89   ; -0.0845619288694
        .byte   $3F, $11, $04, $04, $89, $23   ; 0.110404892272
        .byte   $BF, $14, $28, $15, $88, $77   ; -0.142815887727
        .byte   $3F, $19, $99, $98, $83, $86   ; 0.199998838566
        .byte   $BF, $33, $33, $33, $32, $10   ; -0.333333320976
        .byte   $40, $01, $00, $00, $00, $00   ; 0.999999999978
FpHalfPi:
        .byte   $40, $01, $57, $07, $96, $33   ; pi/2
FpQuarterPi:
        .byte   $3F, $78, $53, $98, $16, $34   ; pi/4
FpTanPi8:
        .byte   $3F, $41, $42, $13, $56, $24   ; tan(pi/8)
Fp180Pi:
        .byte   $40, $57, $29, $57, $79, $51   ; 180/pi
Fp90:   .byte   $40, $90, $00, $00, $00, $00   ; 90
FpTenth:
        .byte   $3F, $10, $00, $00, $00, $00   ; 0.1
FpTwoByPi:
        .byte   $3F, $63, $66, $19, $77, $24   ; 2/pi
