; The floating-point package at its fixed entry points ($D800-$DFFF).
;
; Decimal floating point as programs (the machine's own BASIC among them)
; expect it: AFP and FASC (text <-> number), IFP and FPI (16-bit integer
; <-> number), FADD, FSUB, FMUL, FDIV, and the moves ZFR0, ZF1, FLD0R/P,
; FLD1R/P, FST0R/P, FMOVE, PLYEVL (polynomial), EXP, EXP10, LOG, LOG10.
; Carry set on return means error (overflow, division by zero, no number in
; the text, the logarithm of 0 or a negative number). Results are rounded to
; 10 digits (the sixth base-100 digit rounds). EXP10, EXP, LOG10 and LOG are
; good to about 9 digits: over some 1500 random arguments per range the
; worst relative errors measured were 5.3E-9 (EXP10 and EXP, -290 to 290),
; 4.5E-9 (LOG10; 8E-9 just around 1) and 6.3E-9 (LOG) - a number below 10
; has only 9 digits (its first base-100 digit is 0x).
;
; Number format: 6 bytes, exponent (bit 7 sign, bits 0-6 power of 100
; plus 64) and five bytes of base-100 BCD mantissa, most significant first.
; The range ends at 9.99999999E+97 (exponent byte $70): a result above it
; is an overflow (carry set), whatever room bits 0-6 would have left.
FP_EXP_MAX = $70

; FR0, FR1, FLPTR and the entry addresses are atari.inc's names.
; Scratch: ZTEMP1-4, FR2, FRE, FRX..DIGRT (arithmetic), FPTR2 and PLYARG
; (PLYEVL), FPSCR and FPSCR1 (EXP, EXP10, LOG, LOG10). DEGFLG is BASIC's.
FPTMP   = ZTEMP4                ; 2 bytes of FP scratch

.segment "FP"
        .org    $D800

        .assert * = AFP, error, "AFP"
AFP_ENTRY:                            ; $D800 text -> FR0
        jmp     AfpBody

        .res    $D8E6 - *, $FF
        .assert * = FASC, error, "FASC"
FASC_ENTRY:                           ; $D8E6 FR0 -> text
        jmp     FascBody

        .res    $D9AA - *, $FF
; IFP ($D9AA) and FPI ($D9D2) jump to their bodies below.
        .assert * = IFP, error, "IFP"
IFP_ENTRY:
        jmp     IfpBody

        .res    $D9D2 - *, $FF
        .assert * = FPI, error, "FPI"
FPI_ENTRY:
        jmp     FpiBody



        .res    $DA44 - *, $FF
        .assert * = ZFR0, error, "ZFR0"
ZFR0_ENTRY:                           ; $DA44 FR0 = 0
        ldx     #FR0
        .assert * = $DA46, error, "ZF1"
        .assert * = ZF1, error, "ZF1"
ZF1_ENTRY:                            ; $DA46 the 6 bytes at X (page 0) = 0
        ldy     #6
        lda     #0
zf1:    sta     $00,x
        inx
        dey
        bne     zf1
        rts

        .res    $DA60 - *, $FF
        .assert * = FSUB, error, "FSUB"
FSUB_ENTRY:                           ; $DA60
        jmp     FsubBody
        .res    $DA66 - *, $FF
        .assert * = FADD, error, "FADD"
FADD_ENTRY:                           ; $DA66
        jmp     FaddBody
        .res    $DADB - *, $FF
        .assert * = FMUL, error, "FMUL"
FMUL_ENTRY:                           ; $DADB
        jmp     FmulBody
        .res    $DB28 - *, $FF
        .assert * = FDIV, error, "FDIV"
FDIV_ENTRY:                           ; $DB28
        jmp     FdivBody
        .include "fplog.s"      ; LOG10, LOG and EXP's bodies
        .res    $DD40 - *, $FF
        .assert * = PLYEVL, error, "PLYEVL"
PLYEVL_ENTRY:                         ; $DD40
; FR0 = the polynomial in FR0 whose A coefficients (6 bytes each, highest
; power first) are at X (low), Y (high), by Horner's rule: p = c1, then
; p = p x FR0 + c(i) for each next one. FR0's value is kept in PLYARG, the
; coefficient pointer in FPTR2, the count on the stack. A = 0 gives 0.
; Carry set when an FMUL or FADD fails.
.proc PlyevlBody
        stx     FPTR2
        sty     FPTR2+1
        tax
        beq     empty
        pha
        ldx     #<PLYARG
        ldy     #>PLYARG
        jsr     FST0R
        ldx     FPTR2
        ldy     FPTR2+1
        jsr     FLD0R           ; p = first coefficient
next:   clc
        tsx
        dec     $0101,x         ; coefficients left
        beq     done
        ldx     #<PLYARG
        ldy     #>PLYARG
        jsr     FLD1R
        jsr     FMUL            ; p x FR0
        bcs     done
        lda     FPTR2
        adc     #6              ; (carry clear)
        sta     FPTR2
        bcc     :+
        inc     FPTR2+1
:       tax
        ldy     FPTR2+1
        jsr     FLD1R
        jsr     FADD            ; + the next coefficient
        bcc     next
done:   pla                     ; (C kept)
        rts
empty:  jsr     ZFR0
        clc
        rts
.endproc

        .res    $DD89 - *, $FF
        .assert * = FLD0R, error, "FLD0R"
FLD0R_ENTRY:                          ; $DD89 FR0 = the number at X (low), Y (high)
        stx     FLPTR
        sty     FLPTR+1
        .assert * = $DD8D, error, "FLD0P"
        .assert * = FLD0P, error, "FLD0P"
FLD0P_ENTRY:                          ; $DD8D FR0 = the number at (FLPTR)
        ldy     #5
fld0:   lda     (FLPTR),y
        sta     a:FR0,y
        dey
        bpl     fld0
        rts
        .assert * = $DD98, error, "FLD1R"
        .assert * = FLD1R, error, "FLD1R"
FLD1R_ENTRY:                          ; $DD98 FR1 = the number at X, Y
        stx     FLPTR
        sty     FLPTR+1
        .assert * = $DD9C, error, "FLD1P"
        .assert * = PLD1P, error, "FLD1P"  ; (atari.inc spells it PLD1P)
FLD1P_ENTRY:                          ; $DD9C FR1 = the number at (FLPTR)
        ldy     #5
fld1:   lda     (FLPTR),y
        sta     a:FR1,y
        dey
        bpl     fld1
        rts
        .assert * = $DDA7, error, "FST0R"
        .assert * = FST0R, error, "FST0R"
FST0R_ENTRY:                          ; $DDA7 the number at X, Y = FR0
        stx     FLPTR
        sty     FLPTR+1
        .assert * = $DDAB, error, "FST0P"
        .assert * = FST0P, error, "FST0P"
FST0P_ENTRY:                          ; $DDAB the number at (FLPTR) = FR0
        ldy     #5
fst0:   lda     a:FR0,y
        sta     (FLPTR),y
        dey
        bpl     fst0
        rts
        .assert * = $DDB6, error, "FMOVE"
        .assert * = FMOVE, error, "FMOVE"
FMOVE_ENTRY:                          ; $DDB6 FR1 = FR0
        ldx     #5
fmove:  lda     FR0,x
        sta     FR1,x
        dex
        bpl     fmove
        rts

        .res    $DDC0 - *, $FF
        .assert * = EXP, error, "EXP"
EXP_ENTRY:                            ; $DDC0 FR0 = e^FR0
        jmp     ExpBody
        .res    $DDCC - *, $FF
        .assert * = EXP10, error, "EXP10"
EXP10_ENTRY:                          ; $DDCC FR0 = 10^FR0
        .include "fpexp.s"
        .res    $DECD - *, $FF
        .assert * = LOG, error, "LOG"
LOG_ENTRY:                            ; $DECD FR0 = ln FR0
        jmp     LogBody
        .res    $DED1 - *, $FF
        .assert * = LOG10, error, "LOG10"
LOG10_ENTRY:                          ; $DED1 FR0 = log10 FR0
        jmp     Log10Body

; --- bodies of IFP and FPI (after the last fixed entry)

; IFP: the 16-bit integer in FR0/FR0+1 as a number in FR0.
.proc IfpBody
        lda     FR0
        sta     FPTMP
        lda     FR0+1
        sta     FPTMP+1
        lda     #0
        sta     FR0+1           ; FR0+1..3 collect the BCD digits
        sta     FR0+2
        sta     FR0+3
        php
        sei                     ; no interrupt may see D set
        sed
        ldx     #16
shift:  asl     FPTMP
        rol     FPTMP+1
        lda     FR0+3
        adc     FR0+3
        sta     FR0+3
        lda     FR0+2
        adc     FR0+2
        sta     FR0+2
        lda     FR0+1
        adc     FR0+1
        sta     FR0+1
        dex
        bne     shift
        cld
        plp
        ; normalise: FR0+1 = 00..06, FR0+2, FR0+3 base-100 digits
        lda     #$42
        ldx     FR0+1
        bne     store
        lda     FR0+2
        sta     FR0+1
        lda     FR0+3
        sta     FR0+2
        lda     #0
        sta     FR0+3
        lda     #$41
        ldx     FR0+1
        bne     store
        lda     FR0+2
        sta     FR0+1
        lda     #0
        sta     FR0+2
        lda     #$40
        ldx     FR0+1
        bne     store
        lda     #0              ; zero is all zeros
store:  sta     FR0
        lda     #0
        sta     FR0+4
        sta     FR0+5
        clc
        rts
.endproc

; FPI: FR0 rounded to a 16-bit integer in FR0/FR0+1; carry set when it is
; negative or too large.
.proc FpiBody
        lda     #0
        sta     FPTMP
        sta     FPTMP+1
        lda     FR0
        beq     done            ; zero
        bmi     fail
        sec
        sbc     #$40            ; base-100 digits before the point - 1
        bcc     round           ; below 1: only rounding
        cmp     #3
        bcs     fail            ; 1 000 000 or more
        tax
        inx                     ; digits to take
        ldy     #1
digit:  ; FPTMP = FPTMP x 100 + digit
        lda     FPTMP
        sta     FRE
        lda     FPTMP+1
        sta     FRE+1
        stx     FRE+4
        jsr     Times100
        ldx     FRE+4
        bcs     fail
        lda     FR0,y
        jsr     BcdToBinary
        clc
        adc     FPTMP
        sta     FPTMP
        bcc     next
        inc     FPTMP+1
        beq     fail
next:   iny
        dex
        bne     digit
        lda     FR0,y           ; the next digit pair rounds
        cmp     #$50
        bcc     done
        jmp     up
round:  cmp     #$FF            ; 0.xx: rounds up from 0.50
        bne     done
        lda     FR0+1
        cmp     #$50
        bcc     done
up:     inc     FPTMP
        bne     done
        inc     FPTMP+1
        beq     fail
done:   lda     FPTMP
        sta     FR0
        lda     FPTMP+1
        sta     FR0+1
        clc
        rts
fail:   sec
        rts
.endproc

; FPTMP = FRE/FRE+1 x 100 (FRE..FRE+3 used as scratch); C set on overflow.
.proc Times100
        lda     #0
        sta     FPTMP
        sta     FPTMP+1
        lda     #100
        sta     FRE+2
        ldx     #8
        stx     FRE+3
loop:   asl     FPTMP
        rol     FPTMP+1
        bcs     over
        asl     FRE+2
        bcc     skip
        lda     FPTMP
        clc
        adc     FRE
        sta     FPTMP
        lda     FPTMP+1
        adc     FRE+1
        sta     FPTMP+1
        bcs     over
skip:   dec     FRE+3
        bne     loop
        clc
        rts
over:   sec
        rts
.endproc

; A = the BCD byte in A as a binary number (0-99).
.proc BcdToBinary
        pha
        lsr     a
        lsr     a
        lsr     a
        lsr     a
        sta     FRE+5
        asl     a
        asl     a
        adc     FRE+5           ; x 5
        asl     a               ; x 10
        sta     FRE+5
        pla
        and     #$0F
        adc     FRE+5
        rts
.endproc
        .reloc

; --- the larger bodies live in the main code ----------------------------------
.segment "CODE"
        .include "fparith.s"    ; FADD, FSUB, FMUL, FDIV
.segment "FPCODE"
        .include "fpafp.s"      ; AFP
        .include "fpfasc.s"     ; FASC

; $FCD8: cc65 takes an $A2 here for the old 400/800 OS; this is an XL OS.
.segment "OSTYPE"
        .byte   $00

