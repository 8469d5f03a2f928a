; The functions. Each starts with TIX past its '(' and leaves TIX past
; its ')'; a number in FR0, a string in SADR/SLEN.

.segment "HOT"
; The argument: a number (or a string) and the ')'.
.proc FuncArg
        jsr     Eval
        inc     TIX
        rts
.endproc

; The argument as an integer 0-65535 in INT1 (A low, X high).
.proc FuncInt
        jsr     FuncArg
        jmp     FR0ToInt
.endproc

; INT1 (16 bits) as a number; the function's result.
.proc IntResult
        lda     INT1
        sta     FR0
        lda     INT1+1
        sta     FR0+1
.endproc
.proc IfpResult
        jsr     IFP
        lda     #0
        sta     VTYPE
        rts
.endproc

; A (8 bits) as the result.
.proc ByteResult
        sta     FR0
        lda     #0
        sta     FR0+1
        beq     IfpResult
.endproc

FuncStrS:
        jsr     FuncArg
        jsr     NumText         ; STR$: the number as PRINT shows it
        lda     INBUFF
        sta     SADR
        lda     INBUFF+1
        sta     SADR+1
        ldy     #0
:       lda     (INBUFF),y
        iny
        asl     a
        bcc     :-
        lsr     a
        dey
        sta     (INBUFF),y
        iny
        sty     SLEN
        lda     #0
        sta     SLEN+1
        jmp     StrOperand

FuncChrS:
        jsr     FuncInt
        cpx     #0
        bne     err3
        sta     CHRBUF
        lda     #<CHRBUF
        sta     SADR
        lda     #>CHRBUF
        sta     SADR+1
        lda     #1
        sta     SLEN
        lda     #0
        sta     SLEN+1
        jmp     StrOperand
err3:   lda     #E_VALUE
        jmp     ErrorRun

; USR(address, arguments...): the arguments go on the processor stack,
; the last first, each as high byte over low byte, then their count, over
; a return address into BASIC. The routine's result is FR0/FR0+1.
; Each argument is pushed as soon as it is evaluated, so no buffer holds
; them (an argument may call USR itself): the first ends up deepest, and
; once all are in, the pairs are turned round in place. The routine's
; address waits under the return address and is dropped on the way back.
FuncUsr:
        jsr     EvalInt
        lda     INT1+1
        pha
        lda     INT1
        pha
        lda     #>(back-1)
        pha
        lda     #<(back-1)
        pha
        lda     #0
        sta     USRCNT
args:   ldy     TIX
        lda     (STMCUR),y
        inc     TIX
        cmp     #O_COMMA
        bne     call
        lda     USRCNT
        cmp     #USRMAX
        bcs     err3
        pha
        jsr     EvalInt
        pla
        sta     USRCNT
        inc     USRCNT
        lda     INT1
        pha
        lda     INT1+1
        pha
        jmp     args
        ; The stack from $0101,x: the last argument's pair ... the first's,
        ; the return address, the routine's address.
call:   tsx
        stx     TMP1
        lda     USRCNT
        asl     a               ; at most 64: C clear
        adc     TMP1
        tay
        lda     $0103,y
        sta     INT2
        lda     $0104,y
        sta     INT2+1
        ; X the nearest pair, Y the deepest one, swapped until they meet.
swap:   dey
        dey
        sty     TMP2
        cpx     TMP2
        bcs     count
        lda     $0101,x
        sta     TMP3
        lda     $0101,y
        sta     $0101,x
        lda     TMP3
        sta     $0101,y
        lda     $0102,x
        sta     TMP3
        lda     $0102,y
        sta     $0102,x
        lda     TMP3
        sta     $0102,y
        inx
        inx
        jmp     swap
count:  lda     USRCNT
        pha
        jmp     (INT2)
back:   pla                     ; the routine's address
        pla
        cld
        lda     #0
        sta     VTYPE
        jmp     IFP

FuncAsc:
        jsr     FuncArg
        ldy     #0
        lda     SLEN
        ora     SLEN+1
        beq     :+
        lda     (SADR),y
:       jmp     ByteResult

; VAL: the number at the start of the string; error 18 when there is none.
FuncVal:
        jsr     FuncArg
        ldy     SLEN+1
        bne     long
        ldy     SLEN
        cpy     #126
        bcc     copy
long:   ldy     #126
copy:   lda     #EOL
        sta     LBUFF,y
        tya
        beq     parse
:       dey
        lda     (SADR),y
        sta     LBUFF,y
        tya
        bne     :-
parse:  lda     #<LBUFF
        sta     INBUFF
        lda     #>LBUFF
        sta     INBUFF+1
        lda     #0
        sta     CIX
        jsr     AFP
        bcs     err18
        lda     #0
        sta     VTYPE
        rts
err18:  lda     #E_BADVAL
        jmp     ErrorRun

FuncLen:
        jsr     FuncArg
        lda     SLEN
        sta     INT1
        lda     SLEN+1
        sta     INT1+1
        jmp     IntResult

FuncAdr:
        jsr     FuncArg
        lda     SADR
        sta     INT1
        lda     SADR+1
        sta     INT1+1
        jmp     IntResult

FuncPeek:
        jsr     FuncInt
        ldy     #0
        lda     (INT1),y
        jmp     ByteResult

; FRE: bytes free between BASIC's top and MEMTOP.
FuncFre:
        jsr     FuncArg
        sec
        lda     MEMTOP
        sbc     BMEMTOP
        sta     INT1
        lda     MEMTOP+1
        sbc     BMEMTOP+1
        sta     INT1+1
        jmp     IntResult

FuncExp:
        jsr     FuncArg
        jsr     EXP
        jmp     fpres
FuncLog:
        jsr     FuncArg
        jsr     LOG
        jmp     logres
FuncClog:
        jsr     FuncArg
        jsr     LOG10
logres: bcs     err3b
        rts
fpres:  bcs     err11
        rts
err3b:  lda     #E_VALUE
        jmp     ErrorRun
err11:  lda     #E_FP
        jmp     ErrorRun

; SQR: 10 ^ (log x / 2), then two Newton steps y = (y + x / y) / 2.
FuncSqr:
        jsr     FuncArg
        lda     FR0
        beq     sqrdone
        bmi     err3b
        ldx     #<FPSAVE
        ldy     #>FPSAVE
        jsr     FST0R
        jsr     LOG10
        bcs     err3b
        ldx     #<FpHalf
        ldy     #>FpHalf
        jsr     FLD1R
        jsr     FMUL
        jsr     EXP10
        bcs     err11
        lda     #2
        sta     TMP4
newton: ldx     #<FPSAVE2
        ldy     #>FPSAVE2
        jsr     FST0R           ; y
        jsr     FMOVE
        ldx     #<FPSAVE
        ldy     #>FPSAVE
        jsr     FLD0R           ; x
        jsr     FDIV            ; x / y
        bcs     err11
        ldx     #<FPSAVE2
        ldy     #>FPSAVE2
        jsr     FLD1R
        jsr     FADD
        ldx     #<FpHalf
        ldy     #>FpHalf
        jsr     FLD1R
        jsr     FMUL
        dec     TMP4
        bne     newton
sqrdone:
        rts

FuncSgn:
        jsr     FuncArg
        lda     FR0
        beq     sgndone
        pha
        lda     #1
        jsr     SetBool
        pla
        and     #$80
        ora     FR0
        sta     FR0
sgndone:
        rts

FuncAbs:
        jsr     FuncArg
        lda     FR0
        and     #$7F
        sta     FR0
        rts

FuncIntF:
        jsr     FuncArg
        ; fall into IntPart
; FR0 = the greatest whole number not above FR0.
.proc IntPart
        lda     #0
        sta     TMP1            ; non-zero: a fraction was dropped
        lda     FR0
        and     #$7F
        beq     done
        sec
        sbc     #$40
        bcc     frac            ; below 1 in size
        cmp     #4
        bcs     done            ; all ten digits are whole
        tax
        inx
        inx
cut:    lda     FR0,x
        beq     :+
        sta     TMP1
        lda     #0
        sta     FR0,x
:       inx
        cpx     #6
        bne     cut
        lda     FR0
        bpl     done
        lda     TMP1
        beq     done
        ldx     #<FpOne
        ldy     #>FpOne
        jsr     FLD1R
        jmp     FSUB
frac:   lda     FR0
        bmi     minus1
        jmp     ZFR0
minus1: lda     #1
        jsr     SetBool
        lda     #$C0
        sta     FR0
done:   rts
.endproc

; RND: 0 <= x < 1 from POKEY's RANDOM: ten random digits.
FuncRnd:
        jsr     FuncArg
        lda     #$3F
        sta     FR0
        ldx     #1
rnd:    lda     RANDOM
        cmp     #200
        bcs     rnd
        cmp     #100
        bcc     :+
        sbc     #100
:       jsr     ToBcd
        sta     FR0,x
        cpx     #1
        bne     :+
        tay
        beq     rnd             ; the first digit pair must not be 00
:       inx
        cpx     #6
        bne     rnd
        lda     #0
        sta     VTYPE
        rts

; A (0-99) in BCD.
.proc ToBcd
        ldy     #0
tens:   cmp     #10
        bcc     done
        sbc     #10
        iny
        bne     tens
done:   sta     TMP1
        tya
        asl     a
        asl     a
        asl     a
        asl     a
        ora     TMP1
        rts
.endproc

FuncStick:
        ldx     #<STICK0
        bne     port
FuncStrig:
        ldx     #<STRIG0
        bne     port
FuncPaddle:
        ldx     #<PADDL0
        bne     port
FuncPtrig:
        ldx     #<PTRIG0
port:   txa
        pha
        jsr     FuncInt
        cmp     #8
        bcs     err3c
        cpx     #0
        bne     err3c
        sta     TMP1
        pla
        clc
        adc     TMP1
        tax
        lda     $0200,x
        jmp     ByteResult
err3c:  lda     #E_VALUE
        jmp     ErrorRun

.segment "HOT"
FpHalf: .byte   $3F, $50, $00, $00, $00, $00
