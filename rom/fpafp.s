; AFP ($D800): the number written at INBUFF + CIX -> FR0; CIX moves past
; it. Leading blanks, a sign, digits with one decimal point, then
; optionally E, a sign and one or two digits. Carry set (CIX unchanged)
; when no digit comes. Digits beyond the tenth count only for the exponent.
; Scratch: FRX = decimal exponent P (value = 0.d1d2... x 10^P), EEXP =
; digits kept, NSIGN, ESIGN, FCHRFLG = digits seen, DIGRT = after the point.
.proc AfpBody
        lda     #0
        ldx     #5
clear:  sta     FR0,x
        dex
        bpl     clear
        sta     FRX
        sta     EEXP
        sta     NSIGN
        sta     FCHRFLG
        sta     DIGRT
        ldy     CIX
blank:  lda     (INBUFF),y
        cmp     #' '
        bne     sign
        iny
        bne     blank
sign:   cmp     #'-'
        bne     plus
        lda     #$80
        sta     NSIGN
        iny
        bne     digits
plus:   cmp     #'+'
        bne     digits
        iny
digits: lda     (INBUFF),y
        cmp     #'.'
        bne     num
        lda     DIGRT
        bne     end
        inc     DIGRT
        iny
        bne     digits
num:    sec
        sbc     #'0'
        cmp     #10
        bcs     end
        sta     ZTEMP4
        sta     FCHRFLG         ; (any digit; 0 is counted below)
        inc     FCHRFLG
        ldx     EEXP
        bne     keep
        tax                     ; leading zero?
        bne     keep
        lda     DIGRT
        beq     next
        dec     FRX             ; 0.0...: the exponent goes down
        jmp     next
keep:   lda     EEXP
        cmp     #10
        bcs     integer
        lsr     a               ; digit n into byte n / 2, high nibble first
        tax
        lda     ZTEMP4
        bcs     low
        asl     a
        asl     a
        asl     a
        asl     a
low:    ora     FR0+1,x
        sta     FR0+1,x
        inc     EEXP
integer:
        lda     DIGRT
        bne     next
        inc     FRX             ; a digit before the point
next:   iny
        bne     digits
end:    lda     FCHRFLG
        bne     have
        sec
        rts
have:   lda     (INBUFF),y      ; exponent part
        cmp     #'E'
        bne     done
        sty     ZTEMP4+1        ; without digits the E is not ours
        iny
        lda     #0
        sta     ESIGN
        sta     ZTEMP4
        lda     (INBUFF),y
        cmp     #'-'
        bne     eplus
        lda     #$80
        sta     ESIGN
        iny
        bne     edigit
eplus:  cmp     #'+'
        bne     edigit
        iny
edigit: lda     (INBUFF),y
        sec
        sbc     #'0'
        cmp     #10
        bcs     eend
        sta     ZTEMP3
        lda     ZTEMP4          ; x 10 + digit
        asl     a
        asl     a
        adc     ZTEMP4
        asl     a
        adc     ZTEMP3
        sta     ZTEMP4
        iny
        inc     ESIGN           ; digits in bits 0-1
        lda     ESIGN
        and     #$03
        cmp     #2
        bcc     edigit
eend:   lda     ESIGN
        and     #$03
        bne     eok
        ldy     ZTEMP4+1
        jmp     done
eok:    lda     ZTEMP4
        bit     ESIGN
        bpl     eadd
        eor     #$FF
        sec
        adc     #0
eadd:   clc
        adc     FRX
        sta     FRX
done:   sty     CIX
        lda     EEXP
        beq     zero
        ; P odd: one nibble right, exponent (P - 1) / 2; even: (P - 2) / 2
        lda     FRX
        lsr     a
        lda     FRX
        bcc     even
        ldx     #4
nib:    lsr     FR0+1
        ror     FR0+2
        ror     FR0+3
        ror     FR0+4
        ror     FR0+5
        dex
        bne     nib
        clc                     ; - 1 (C was set: sbc #0 with borrow)
        sbc     #0
        jmp     half
even:   sec
        sbc     #2
half:   cmp     #$80            ; signed halving
        ror     a
        sta     ZTEMP4
        and     #$C0            ; -64..63 only
        beq     range
        cmp     #$C0
        beq     range
        bit     ZTEMP4
        bmi     zero            ; too small
        sec                     ; too large
        rts
range:  lda     ZTEMP4
        clc
        adc     #64
        beq     zero
        cmp     #FP_EXP_MAX+1   ; above 9.99999999E+97
        bcc     fits
        rts                     ; (carry set: too large)
fits:   ora     NSIGN
        sta     FR0
        clc
        rts
zero:   jmp     FpZero
.endproc
