; LOG10, LOG and EXP (included by fp.s after FDIV's entry).
;
; LOG10: x = m x 100^e with 1 <= m < 100. By m's first digit pair one of
; c = 1, 3.16227766, 10, 31.6227766, 100 is taken, near 10^(j/2), so that
; z = (m - c) / (m + c) stays within +-1/3; then
; log10 x = 2e + j/2 + z x Q(z^2), Q(w) = 2 atanh(sqrt w) / (sqrt w ln 10).
; m - c is exact (both have 8 decimals), so results near 1 keep their
; digits. (The stored c for 10^0.5 is 2.3E-11 off in log10, 10^1.5 far
; less.) Carry set for x <= 0, FR0 left as it was. FPSCR holds m, then
; d = m - c, then z; FPSCR1 the whole part 2e + j/2; j waits on the stack.
.proc Log10Body
        lda     FR0
        beq     fail
        bpl     positive
fail:   sec
        rts
positive:
        ldx     #0              ; j from m's first digit pair (BCD)
        lda     FR0+1
pick:   cmp     LogSplit,x
        bcc     picked
        inx
        cpx     #4
        bne     pick
picked: txa
        pha
        lda     FR0
        pha
        lda     #$40            ; FR0 = m
        sta     FR0
        ldx     #<FPSCR
        ldy     #>FPSCR
        jsr     FST0R
        ; FR0 = 2e (e = exponent byte - 64), its sign in bit 7
        pla
        sec
        sbc     #$40
        php
        bcs     plus
        eor     #$FF
        adc     #1              ; |e| (carry clear)
plus:   asl     a
        sta     FR0
        lda     #0
        sta     FR0+1
        jsr     IFP
        plp
        bcs     sign
        lda     FR0
        ora     #$80
        sta     FR0
sign:   ; + j/2: FPSCR1 = the whole part
        pla
        pha
        jsr     LogEntry        ; FPTR2 = the entry of j
        ldy     #6
        jsr     LoadFr1
        jsr     FADD
        ldx     #<FPSCR1
        ldy     #>FPSCR1
        jsr     FST0R
        ; z = d / (d + 2c), d = m - c
        ldx     #<FPSCR
        ldy     #>FPSCR
        jsr     FLD0R
        pla
        jsr     LogEntry
        ldy     #0
        jsr     LoadFr1         ; FR1 = c
        jsr     FSUB            ; d
        ldx     #<FPSCR
        ldy     #>FPSCR
        jsr     FST0R
        jsr     FADD            ; m
        jsr     FADD            ; m + c
        jsr     FMOVE
        ldx     #<FPSCR
        ldy     #>FPSCR
        jsr     FLD0R
        jsr     FDIV            ; z
        ldx     #<FPSCR
        ldy     #>FPSCR
        jsr     FST0R
        jsr     FMOVE
        jsr     FMUL            ; w = z^2
        lda     #7
        ldx     #<LogPoly
        ldy     #>LogPoly
        jsr     PLYEVL
        ldx     #<FPSCR
        ldy     #>FPSCR
        jsr     FLD1R
        jsr     FMUL            ; z x Q(w)
        ldx     #<FPSCR1
        ldy     #>FPSCR1
        jsr     FLD1R
        jmp     FADD            ; + 2e + j/2
.endproc

; FPTR2 = LogC + 12 x A.
.proc LogEntry
        asl     a
        asl     a
        sta     FPTR2           ; 4j
        asl     a
        adc     FPTR2           ; 12j (carry clear: j <= 4)
        adc     #<LogC
        sta     FPTR2
        lda     #>LogC
        adc     #0
        sta     FPTR2+1
        rts
.endproc

; FR1 = the 6 bytes at FPTR2 + Y.
.proc LoadFr1
        ldx     #0
loop:   lda     (FPTR2),y
        sta     FR1,x
        iny
        inx
        cpx     #6
        bne     loop
        rts
.endproc

; LOG: ln x = log10 x / log10 e.
.proc LogBody
        jsr     Log10Body
        bcs     ret
        ldx     #<FpLog10E
        ldy     #>FpLog10E
        jsr     FLD1R
        jmp     FDIV
ret:    rts
.endproc

; EXP: e^x = 10^(n + f) with n = the whole part of x log10 e rounded down.
; For |x| >= 1, f = (x - n C1) log10 e - n K, C1 = 2.302585 (n C1 and
; x - n C1 are exact: x has at most 8 decimals), K = 1 - C1 log10 e: f
; keeps 10 digits however large x is, where x log10 e - n would lose the
; product's last digits. For |x| < 1 that product keeps them and f is
; x log10 e - n as EXP10 splits it. FPSCR1 holds x, then (x - n C1)
; log10 e; PLYARG n.
.proc ExpBody
        ldx     #<FPSCR1
        ldy     #>FPSCR1
        jsr     FST0R
        ldx     #<FpLog10E
        ldy     #>FpLog10E
        jsr     FLD1R
        jsr     FMUL
        bcs     ret
        jsr     Exp10Split      ; n and x log10 e - n
        lda     FPSCR1
        and     #$7F
        cmp     #$40
        bcs     large
        jmp     Exp10Scale      ; |x| < 1: that f has its 10 digits
large:  lda     FPSCR+1
        bpl     plus
        eor     #$FF
        clc
        adc     #1
plus:   sta     FR0             ; FR0 = n
        lda     #0
        sta     FR0+1
        jsr     IFP
        lda     FPSCR+1
        bpl     keep
        lda     FR0
        ora     #$80
        sta     FR0
keep:   ldx     #<PLYARG
        ldy     #>PLYARG
        jsr     FST0R
        ldx     #<ExpC1
        ldy     #>ExpC1
        jsr     FLD1R
        jsr     FMUL            ; n C1
        jsr     FMOVE
        ldx     #<FPSCR1
        ldy     #>FPSCR1
        jsr     FLD0R
        jsr     FSUB            ; x - n C1
        ldx     #<FpLog10E
        ldy     #>FpLog10E
        jsr     FLD1R
        jsr     FMUL
        ldx     #<FPSCR1
        ldy     #>FPSCR1
        jsr     FST0R
        ldx     #<PLYARG
        ldy     #>PLYARG
        jsr     FLD0R
        ldx     #<ExpK
        ldy     #>ExpK
        jsr     FLD1R
        jsr     FMUL            ; n K
        jsr     FMOVE
        ldx     #<FPSCR1
        ldy     #>FPSCR1
        jsr     FLD0R
        jsr     FSUB            ; f
        jmp     Exp10Scale
ret:    rts
.endproc

ExpC1:  .byte   $40, $02, $30, $25, $85, $00   ; 2.302585
ExpK:   .byte   $3C, $04, $03, $86, $80, $09   ; 4.03868009E-8
FpLog10E:
        .byte   $3F, $43, $42, $94, $48, $19   ; 0.4342944819
; First digit pairs from which the next c is taken.
LogSplit:
        .byte   $02, $06, $18, $57
; c and log10 c (j/2) for j = 0 .. 4.
LogC:   .byte   $40, $01, $00, $00, $00, $00,  $00, $00, $00, $00, $00, $00
        .byte   $40, $03, $16, $22, $77, $66,  $3F, $50, $00, $00, $00, $00
        .byte   $40, $10, $00, $00, $00, $00,  $40, $01, $00, $00, $00, $00
        .byte   $40, $31, $62, $27, $76, $60,  $40, $01, $50, $00, $00, $00
        .byte   $41, $01, $00, $00, $00, $00,  $40, $02, $00, $00, $00, $00
; Q(w) for 0 <= w <= 1/9, highest power first: the degree-6 polynomial
; through Q at the 7 Chebyshev nodes of [0, 1/9]
; (interpolated at 40 digits with Python's mpmath in Chebyshev form, then
; turned into powers of the argument, coefficients rounded to the number
; format); worst relative
; error of the rounded polynomial on the range 1.7E-11.
LogPoly:
        .byte   $3F, $09, $49, $39, $24, $19   ; 0.0949392419
        .byte   $3F, $07, $43, $62, $23, $19   ; 0.0743622319
        .byte   $3F, $09, $68, $69, $93, $74   ; 0.0968699374
        .byte   $3F, $12, $40, $69, $88, $06   ; 0.1240698806
        .byte   $3F, $17, $37, $18, $05, $95   ; 0.1737180595
        .byte   $3F, $28, $95, $29, $65, $27   ; 0.2895296527
        .byte   $3F, $86, $85, $88, $96, $38   ; 0.8685889638
