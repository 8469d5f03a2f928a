; LIST: a tokenized line back into text, to IOCB IOCBX.

.segment "COLD"
; The line at ZP3: its number (none for the immediate line), a blank, the
; statements, EOL.
.proc ListLine
        lda     #' '
        sta     LASTCH
        ldy     #1
        lda     (ZP3),y
        bmi     nonum
        tax
        dey
        lda     (ZP3),y
        jsr     PrintInt
        lda     #' '
        jsr     LPut
nonum:  ldy     #3
        sty     TMP3            ; offset of the statement
stmt:   ldy     #2
        lda     (ZP3),y
        cmp     TMP3
        beq     eol
        bcc     eol
        ldy     TMP3
        lda     (ZP3),y
        sta     TMP4            ; the next statement
        iny
        lda     (ZP3),y
        iny
        sty     TMP2            ; the next token
        pha
        jsr     StmtName
        pla
        cmp     #T_REM
        beq     raw
        cmp     #T_DATA
        beq     raw
        cmp     #T_ERRLINE
        beq     raw
        cmp     #T_LETI
        beq     tokens
        ldy     TMP2            ; a blank unless the statement ends here
        lda     (ZP3),y
        cmp     #O_COLON
        beq     tokens
        cmp     #O_EOL
        beq     tokens
        lda     #' '
        jsr     LPut
tokens: ldy     TMP2
        cpy     TMP4
        bcs     next            ; the statement ended without ':' (THEN)
        lda     (ZP3),y
        iny
        sty     TMP2
        cmp     #O_COLON
        bne     notcolon
        lda     #':'
        jsr     LPut
next:   lda     TMP4
        sta     TMP3
        jmp     stmt
notcolon:
        cmp     #O_EOL
        beq     eol
        jsr     ListToken
        jmp     tokens
raw:    lda     #' '
        jsr     LPut
        ldy     TMP2
rawch:  lda     (ZP3),y
        cmp     #EOL
        beq     eol
        jsr     LPut
        iny
        bne     rawch
eol:    lda     #EOL
        jmp     LPut
.endproc

; One operand token A (TMP2 = index of the byte after it).
.proc ListToken
        cmp     #$80
        bcc     @near1
        jmp     var
@near1:
        cmp     #C_NUM
        bne     notnum
        ldy     TMP2
        ldx     #0
cp:     lda     (ZP3),y
        sta     FR0,x
        iny
        inx
        cpx     #6
        bne     cp
        sty     TMP2
        jsr     FASC
        ldy     #0
dig:    lda     (INBUFF),y
        pha
        and     #$7F
        jsr     LPut
        iny
        pla
        bpl     dig
        rts
notnum: cmp     #C_STR
        bne     notstr
        lda     #'"'
        jsr     LPut
        ldy     TMP2
        lda     (ZP3),y
        tax
        iny
        txa
        beq     closeq
sch:    lda     (ZP3),y
        jsr     LPut
        iny
        dex
        bne     sch
closeq: sty     TMP2
        lda     #'"'
        jmp     LPut
notstr: cmp     #O_APAR
        beq     none
        cmp     #O_DAPAR
        beq     none
        cmp     #F_FIRST
        bcs     plain
        cmp     #O_GOTO
        bcc     plain
        cmp     #O_AND+1
        bcs     plain
        ; a word operator (TO, STEP, THEN, NOT, AND, OR, GOTO, GOSUB)
        ; stands between blanks; the symbols do not
        pha
        jsr     OpNameAddr
        ldy     #0
        lda     (ZP2),y
        and     #$7F
        cmp     #'A'
        pla
        bcc     plain
        pha
        lda     LASTCH
        cmp     #' '
        beq     :+
        lda     #' '
        jsr     LPut
:       pla
        jsr     OpName
        lda     #' '
        jmp     LPut
plain:  jmp     OpName
none:   rts
var:    and     #$7F
        jmp     VarName
.endproc

; A character of a listing (keeps X and Y).
.proc LPut
        sta     LASTCH
        jmp     PutChar
.endproc

; The name of statement A (none for the implied LET).
.proc StmtName
        cmp     #T_LETI
        beq     none
        tax
        lda     #<StmtNames
        sta     ZP2
        lda     #>StmtNames
        sta     ZP2+1
        jsr     NthName
        jmp     PutName
none:   rts
.endproc

; ZP2 = the address of the name of operator/function token A.
.proc OpNameAddr
        sec
        sbc     #O_COMMA
        tax
        lda     #<OpNames
        sta     ZP2
        lda     #>OpNames
        sta     ZP2+1
        jmp     NthName
.endproc

; The name of operator/function token A.
.proc OpName
        jsr     OpNameAddr
        jmp     PutName
.endproc

; The name of variable A.
.proc VarName
        tax
        lda     VNTP
        sta     ZP2
        lda     VNTP+1
        sta     ZP2+1
        jsr     NthName
        ; fall into PutName
.endproc
; The name at ZP2 (its last character has bit 7 set).
.proc PutName
        ldy     #0
loop:   lda     (ZP2),y
        pha
        and     #$7F
        jsr     LPut
        iny
        pla
        bpl     loop
        rts
.endproc

; ZP2 moved X names on.
.proc NthName
        txa
        beq     done
        ldy     #0
skip:   lda     (ZP2),y
        iny
        asl     a
        bcc     skip
        tya
        clc
        adc     ZP2
        sta     ZP2
        bcc     :+
        inc     ZP2+1
:       dex
        bne     NthName
done:   rts
.endproc
