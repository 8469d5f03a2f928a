; Expressions at run time, read from the tokens at (STMCUR),TIX.
;
; Precedence climbing: an operand, then while the next token is a binary
; operator at least as strong as the level asked for, its right side one
; level stronger. The left value waits on the processor stack. A number
; ends in FR0 (VTYPE 0); a string as SADR/SLEN (VTYPE $80).
;
; Levels: OR 1, AND 2, NOT's operand 3, numeric comparisons 4, + - 5,
; * / 6, ^ 7; unary minus binds to its operand alone, and string
; comparisons to the two strings.

; Fetches the next token into A (flags from it); Y = its index.
.macro  NEXTTOK
        ldy     TIX
        inc     TIX
        lda     (STMCUR),y
.endmacro

.segment "HOT"
; A numeric expression as a 16-bit integer in INT1 (rounded); error 3
; when negative or 65536 or more.
.proc EvalInt
        jsr     Eval
FR0Int: jsr     FPI
        bcs     bad
        lda     FR0
        sta     INT1
        ldx     FR0+1
        stx     INT1+1
        rts
bad:    lda     #E_VALUE
        jmp     ErrorRun
.endproc
FR0ToInt = EvalInt::FR0Int

; The same, 0-255 (in A); error 3 otherwise.
.proc EvalByte
        jsr     EvalInt
        cpx     #0
        bne     bad
        rts
bad:    lda     #E_VALUE
        jmp     ErrorRun
.endproc

; The same, 0-32767 (a line number); error 7 above.
.proc EvalLine
        jsr     EvalInt
        bmi     big
        sta     LINENO
        stx     LINENO+1
        rts
big:    lda     #E_32767
        jmp     ErrorRun
.endproc

; Any expression.
.proc Eval
        lda     #1
        ; fall into EvalPrec
.endproc
; An expression of operators of level A or stronger.
.proc EvalPrec
        pha
        tsx
        cpx     #STACKMIN
        bcc     deep
        jsr     Operand
loop:   ldy     TIX
        lda     (STMCUR),y
        sec
        sbc     #O_LE
        cmp     #O_AND-O_LE+1
        bcs     done
        tax
        lda     PrecTab,x
        sta     PREC
        tsx
        cmp     $0101,x
        bcc     done
        inc     TIX
        lda     (STMCUR),y
        pha
        ldx     #5
push:   lda     FR0,x
        pha
        dex
        bpl     push
        lda     PREC
        clc
        adc     #1
        jsr     EvalPrec
        jsr     FMOVE
        ldx     #0
pull:   pla
        sta     FR0,x
        inx
        cpx     #6
        bne     pull
        pla
        jsr     Binop
        jmp     loop
done:   pla
        rts
deep:   lda     #E_STACK
        jmp     ErrorRun
.endproc

; Binary operator A: FR0 = FR0 op FR1.
.proc Binop
        cmp     #O_POW
        bcc     compare
        beq     power
        cmp     #O_NOT
        bcs     LogicOp
        sec
        sbc     #O_MUL
        tax
        lda     ArithTab,x
        sta     ZP2
        lda     ArithTab+4,x
        sta     ZP2+1
        jsr     callzp2
        bcs     fperr
        rts
callzp2:
        jmp     (ZP2)
power:  jmp     Power
fperr:  lda     #E_FP
        jmp     ErrorRun
compare:
        pha
        jsr     FCompare
        tay
        pla
        ; fall into Outcome
.endproc
; Y = the comparison's outcome (0 less, 1 equal, 2 greater); A = the
; numeric comparison token: FR0 = 1 when it holds, else 0.
.proc Outcome
        sec
        sbc     #O_LE
        tax
        lda     CmpMask,x
        and     BitTab,y
        ; fall into SetBool
.endproc
; FR0 = 1 when A is non-zero, else 0.
.proc SetBool
        pha
        jsr     ZFR0
        pla
        beq     done
        lda     #$40
        sta     FR0
        lda     #1
        sta     FR0+1
done:   lda     #0
        sta     VTYPE
        rts
.endproc

; AND, OR on FR0 and FR1.
.proc LogicOp
        ldx     FR0
        beq     :+
        ldx     #1
:       ldy     FR1
        beq     :+
        ldy     #1
:       stx     TMP1
        cmp     #O_AND
        beq     andop
        tya
        ora     TMP1
        jmp     SetBool
andop:  tya
        and     TMP1
        jmp     SetBool
.endproc

; Y = 0, 1, 2 as FR0 is less than, equal to or greater than FR1.
.proc FCompare
        lda     FR0
        eor     FR1
        bpl     same
        lda     FR0             ; the signs differ: the positive one is greater
        bmi     less
        bpl     greater
same:   ldx     #0
bytes:  lda     FR0,x
        cmp     FR1,x
        bne     differ
        inx
        cpx     #6
        bne     bytes
        lda     #1
        rts
differ: ; C set: FR0's magnitude is greater
        lda     FR0
        bmi     negative
        bcs     greater
less:   lda     #0
        rts
negative:
        bcs     less
greater:
        lda     #2
        rts
.endproc

; An operand: constant, variable, bracket, unary operator, function.
.proc Operand
        NEXTTOK
        bpl     @near3
        jmp     variable
@near3:
        cmp     #C_NUM
        bne     notnum
        ldx     #0
        iny
num:    lda     (STMCUR),y
        sta     FR0,x
        iny
        inx
        cpx     #6
        bne     num
        sty     TIX
        lda     #0
        sta     VTYPE
        rts
notnum: cmp     #C_STR
        bne     notstr
        iny
        lda     (STMCUR),y
        sta     SLEN
        iny
        tya
        clc
        adc     STMCUR
        sta     SADR
        lda     STMCUR+1
        adc     #0
        sta     SADR+1
        tya
        clc
        adc     SLEN
        sta     TIX
        lda     #0
        sta     SLEN+1
        jmp     StrOperand
notstr: cmp     #O_LPAR
        bne     notpar
        jsr     Eval
        inc     TIX             ; ')'
        rts
notpar: cmp     #O_UMINUS
        bne     notneg
        jsr     Operand
        lda     FR0
        beq     :+
        eor     #$80
        sta     FR0
:       rts
notneg: cmp     #O_UPLUS
        beq     Operand
        cmp     #O_NOT
        bne     func
        lda     #3
        jsr     EvalPrec
        lda     FR0
        beq     true
        lda     #0
        jmp     SetBool
true:   lda     #1
        jmp     SetBool
func:   inc     TIX             ; the '(' of the function
        sec
        sbc     #F_FIRST
        asl     a
        tax
        lda     FuncExec+1,x
        pha
        lda     FuncExec,x
        pha
        rts
variable:
        and     #$7F
        jsr     VarAddr
        ldy     #0
        lda     (VARP),y
        bmi     strvar
        and     #$40
        beq     scalar
        jsr     ArrElem
scalar: ldy     #2
        ldx     #0
load:   lda     (VARP),y
        sta     FR0,x
        iny
        inx
        cpx     #6
        bne     load
        lda     #0
        sta     VTYPE
        rts
strvar: jsr     StrVar
        jsr     SubRead
        ; fall into StrOperand
.endproc

; After a string operand: a string comparison makes it a number.
.proc StrOperand
        lda     #$80
        sta     VTYPE
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_SLE
        bcc     done
        cmp     #O_SEQ+1
        bcs     done
        inc     TIX
        pha
        lda     SADR
        pha
        lda     SADR+1
        pha
        lda     SLEN
        pha
        lda     SLEN+1
        pha
        jsr     Operand
        pla
        sta     CNT+1
        pla
        sta     CNT
        pla
        sta     ZP1+1
        pla
        sta     ZP1
        jsr     SCompare
        tay
        pla
        sec
        sbc     #O_SLE-O_LE
        jmp     Outcome
done:   rts
.endproc

; Compares the string ZP1/CNT with SADR/SLEN: A = 0, 1, 2 for less,
; equal, greater (character codes, then length).
.proc SCompare
        ldy     #0
loop:   lda     CNT
        ora     CNT+1
        beq     leftend
        lda     SLEN
        ora     SLEN+1
        beq     greater
        lda     (ZP1),y
        cmp     (SADR),y
        bne     differ
        iny
        bne     :+
        inc     ZP1+1
        inc     SADR+1
:       lda     CNT
        bne     :+
        dec     CNT+1
:       dec     CNT
        lda     SLEN
        bne     :+
        dec     SLEN+1
:       dec     SLEN
        jmp     loop
leftend:
        lda     SLEN
        ora     SLEN+1
        beq     equal
less:   lda     #0
        rts
equal:  lda     #1
        rts
differ: bcc     less
greater:
        lda     #2
        rts
.endproc

; VARP = the address of variable A's 8 value bytes (VVTP + 8 A).
.proc VarAddr
        ldx     #0
        stx     VARP+1
        asl     a
        rol     VARP+1
        asl     a
        rol     VARP+1
        asl     a
        rol     VARP+1
        clc
        adc     VVTP
        sta     VARP
        lda     VARP+1
        adc     VVTP+1
        sta     VARP+1
        rts
.endproc

; The array at VARP, its subscripts next: VARP moved so that the element
; is at VARP+2 (like a scalar's value). Error 9 when not DIMed or out of
; range.
.proc ArrElem
        lda     VARP+1
        pha
        lda     VARP
        pha
        inc     TIX             ; '('
        jsr     EvalInt
        lda     INT1+1
        pha
        lda     INT1
        pha
        lda     #0
        sta     INT2
        sta     INT2+1
        NEXTTOK                 ; ',' or ')'
        cmp     #O_ACOMMA
        bne     one
        jsr     EvalInt
        lda     INT1
        sta     INT2
        lda     INT1+1
        sta     INT2+1
        inc     TIX             ; ')'
one:    pla
        sta     INT1
        pla
        sta     INT1+1
        pla
        sta     VARP
        pla
        sta     VARP+1
        ldy     #0
        lda     (VARP),y
        cmp     #$41
        bne     bad
        ldy     #4              ; INT1 < first dimension + 1
        lda     INT1
        cmp     (VARP),y
        iny
        lda     INT1+1
        sbc     (VARP),y
        bcs     bad
        iny                     ; INT2 < second dimension + 1
        lda     INT2
        cmp     (VARP),y
        iny
        lda     INT2+1
        sbc     (VARP),y
        bcs     bad
        ; element = INT1 x (second + 1) + INT2
        ldy     #6
        lda     (VARP),y
        sta     CNT
        iny
        lda     (VARP),y
        sta     CNT+1
        jsr     Mul16           ; INT1 = INT1 x CNT
        clc
        lda     INT1
        adc     INT2
        sta     INT1
        lda     INT1+1
        adc     INT2+1
        sta     INT1+1
        ; x 6
        asl     INT1
        rol     INT1+1
        lda     INT1
        ldx     INT1+1
        asl     INT1
        rol     INT1+1
        clc
        adc     INT1
        sta     INT1
        txa
        adc     INT1+1
        sta     INT1+1
        ; + STARP + offset - 2
        ldy     #2
        clc
        lda     (VARP),y
        adc     INT1
        sta     INT1
        iny
        lda     (VARP),y
        adc     INT1+1
        sta     INT1+1
        sec
        lda     INT1
        sbc     #2
        sta     INT1
        bcs     :+
        dec     INT1+1
:       clc
        lda     STARP
        adc     INT1
        sta     VARP
        lda     STARP+1
        adc     INT1+1
        sta     VARP+1
        rts
bad:    lda     #E_DIM
        jmp     ErrorRun
.endproc

; INT1 = INT1 x CNT (16 bits); C set when it overflows.
.proc Mul16
        lda     INT1
        sta     ZP1
        lda     INT1+1
        sta     ZP1+1
        lda     #0
        sta     INT1
        sta     INT1+1
        ldx     #16
loop:   asl     INT1
        rol     INT1+1
        bcs     done
        asl     CNT
        rol     CNT+1
        bcc     next
        clc
        lda     INT1
        adc     ZP1
        sta     INT1
        lda     INT1+1
        adc     ZP1+1
        sta     INT1+1
        bcs     done
next:   dex
        bne     loop
        clc
done:   rts
.endproc

; The string variable at VARP: SADR, SLEN (its length), SDIM; error 9
; when not DIMed. A substring's bounds, when they follow, in INT1 and
; INT2 (SUBB non-zero when the second was given); INT1 = 0 when none.
.proc StrVar
        ldy     #0
        lda     (VARP),y
        cmp     #$81
        beq     @near2
        jmp     bad
@near2:
        ldy     #2
        clc
        lda     (VARP),y
        adc     STARP
        sta     SADR
        iny
        lda     (VARP),y
        adc     STARP+1
        sta     SADR+1
        iny
        lda     (VARP),y
        sta     SLEN
        iny
        lda     (VARP),y
        sta     SLEN+1
        iny
        lda     (VARP),y
        sta     SDIM
        iny
        lda     (VARP),y
        sta     SDIM+1
        lda     #0
        sta     INT1
        sta     INT1+1
        sta     SUBB
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_SPAR
        bne     done
        inc     TIX
        lda     VARP+1          ; the bounds may use other variables
        pha
        lda     VARP
        pha
        lda     SADR+1
        pha
        lda     SADR
        pha
        lda     SLEN+1
        pha
        lda     SLEN
        pha
        lda     SDIM+1
        pha
        lda     SDIM
        pha
        jsr     EvalInt
        lda     INT1+1
        pha
        lda     INT1
        pha
        NEXTTOK
        cmp     #O_COMMA
        bne     one
        jsr     EvalInt
        lda     INT1
        sta     INT2
        lda     INT1+1
        sta     INT2+1
        lda     #1
        sta     SUBB
        inc     TIX             ; ')'
one:    pla
        sta     INT1
        pla
        sta     INT1+1
        ldx     #0
rest:   pla
        sta     SDIM,x
        inx
        cpx     #2
        bne     rest
        pla
        sta     SLEN
        pla
        sta     SLEN+1
        pla
        sta     SADR
        pla
        sta     SADR+1
        pla
        sta     VARP
        pla
        sta     VARP+1
        lda     INT1
        ora     INT1+1
        beq     err5            ; position 0
done:   rts
bad:    lda     #E_DIM
        jmp     ErrorRun
err5:   lda     #E_STRLEN
        jmp     ErrorRun
.endproc

; A string read with StrVar: the substring INT1..INT2 (or to the end).
; Error 5 when it lies beyond the string's length.
.proc SubRead
        lda     INT1
        ora     INT1+1
        beq     done
        lda     SUBB
        bne     :+
        lda     SLEN
        sta     INT2
        lda     SLEN+1
        sta     INT2+1
:       ; INT2 <= SLEN
        lda     SLEN
        cmp     INT2
        lda     SLEN+1
        sbc     INT2+1
        bcc     bad
        ; new length INT2 - INT1 + 1 >= 0
        sec
        lda     INT2
        sbc     INT1
        tax
        lda     INT2+1
        sbc     INT1+1
        tay
        inx
        bne     :+
        iny
:       tya
        bmi     bad
        stx     SLEN
        sty     SLEN+1
        ; address + INT1 - 1
        clc
        lda     SADR
        adc     INT1
        sta     SADR
        lda     SADR+1
        adc     INT1+1
        sta     SADR+1
        lda     SADR
        bne     :+
        dec     SADR+1
:       dec     SADR
done:   rts
bad:    lda     #E_STRLEN
        jmp     ErrorRun
.endproc

; X ^ Y (FR0 ^ FR1): whole powers 0-255 by multiplying, others as
; 10 ^ (Y log X) for X > 0.
.proc Power
        ldx     #5
save:   lda     FR0,x
        sta     FPSAVE,x        ; X
        lda     FR1,x
        sta     FPSAVE2,x       ; Y
        dex
        bpl     save
        ; is Y a whole number 0-255?
        ldx     #5
:       lda     FR1,x
        sta     FR0,x
        dex
        bpl     :-
        jsr     FPI
        bcs     general
        lda     FR0+1
        bne     general
        lda     FR0
        sta     TMP4
        jsr     IFP
        ldx     #5
:       lda     FR0,x
        cmp     FPSAVE2,x
        bne     general
        dex
        bpl     :-
        ; repeated multiplication: FR0 = 1, then TMP4 times X
        lda     #1
        jsr     SetBool
mul:    lda     TMP4
        beq     done
        dec     TMP4
        ldx     #<FPSAVE
        ldy     #>FPSAVE
        jsr     FLD1R
        jsr     FMUL
        bcs     fperr
        jmp     mul
done:   clc
        rts
general:
        ldx     #<FPSAVE
        ldy     #>FPSAVE
        jsr     FLD0R
        lda     FR0
        beq     zero
        bmi     neg
        jsr     LOG10
        bcs     fperr
        ldx     #<FPSAVE2
        ldy     #>FPSAVE2
        jsr     FLD1R
        jsr     FMUL
        bcs     fperr
        jsr     EXP10
        bcs     fperr
        clc
        rts
zero:   clc                     ; 0 ^ Y = 0
        rts
neg:    lda     #E_VALUE
        jmp     ErrorRun
fperr:  lda     #E_FP
        jmp     ErrorRun
.endproc
