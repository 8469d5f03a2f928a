; The tokenizer: the line typed (LBUFF, ended by EOL) into the tokenized
; line at LOMEM: line number (2 bytes, 32768 for a line without one), line
; length, then per statement its length byte (offset of the next one from
; the line start), its token and the operand tokens, ended by ':' ($14)
; or, for the last, EOL ($16). REM, DATA and a kept syntax error carry
; their raw text up to and including the EOL.
;
; The parser knows each operand's type, so it can choose the tokens that
; the machine's format distinguishes: numeric or string assignment and
; comparison, unary or binary minus, and which kind of '(' opens. A
; syntax error keeps the line (if it has a number) as one ERROR- statement
; with the text, the faulty character in inverse video, and lists it.
; TODO(verify): the comma between a substring's two positions is stored as
; $12 (the array subscript comma $3C is kept for arrays); a function's
; arguments follow its '(' token $3A; the ERROR- line's text starts after
; the line number, and it is shown as LIST shows it.

.segment "COLD"
.proc Tokenize
        tsx
        stx     TSTACK
        lda     #<LBUFF
        sta     INBUFF
        lda     #>LBUFF
        sta     INBUFF+1
        lda     #0
        sta     CIX
        sta     TDIM
        jsr     SkipSp
        jsr     IsDigit
        bcs     imm
        jsr     AFP
        jsr     FPI
        bcs     big
        lda     FR0+1
        bmi     big
        ldy     #0
        lda     FR0
        sta     (LOMEM),y
        iny
        lda     FR0+1
        sta     (LOMEM),y
        jmp     hdr
big:    lda     #E_32767
        jmp     Error
imm:    ldy     #0
        tya
        sta     (LOMEM),y
        iny
        lda     #$80
        sta     (LOMEM),y
hdr:    lda     #3
        sta     OUTIX
        jsr     SkipSp
        stx     TXTST
stmt:   jsr     SkipSp
        cmp     #EOL
        beq     lineend
        lda     OUTIX
        sta     STMST
        jsr     Emit            ; its length, set at its end
        jsr     MatchStmt
        bcc     have
        jsr     SkipSp
        jsr     IsLetter
        bcs     bad
        lda     #T_LETI
have:   jsr     Emit
        cmp     #T_REM
        beq     raw
        cmp     #T_DATA
        beq     raw
        cmp     #T_ERRLINE
        beq     raw
        jsr     SynStmt         ; C set: a statement follows at once
        bcs     follows
        jsr     SkipSp
        cmp     #':'
        bne     notcolon
        inc     CIX
        lda     #O_COLON
        jsr     Emit
follows:
        jsr     SetStmtLen
        jmp     stmt
notcolon:
        cmp     #EOL
        bne     bad
        lda     #O_EOL
        jsr     Emit
        jsr     SetStmtLen
lineend:
        lda     OUTIX
        ldy     #2
        sta     (LOMEM),y
        rts
raw:    jsr     SkipSp
rawch:  ldx     CIX
        lda     LBUFF,x
        jsr     Emit
        inc     CIX
        cmp     #EOL
        bne     rawch
        jsr     SetStmtLen
        jmp     lineend
bad:    jmp     SynErr
.endproc

; A syntax error at CIX: the line becomes one ERROR- statement holding
; its text with the faulty character in inverse video; it is listed, and
; kept when it has a number.
.proc SynErr
        ldx     TSTACK
        txs
        ldx     CIX
        lda     LBUFF,x
        cmp     #EOL
        bne     mark
        sta     LBUFF+1,x
        lda     #' '
mark:   ora     #$80
        sta     LBUFF,x
        lda     #3
        sta     OUTIX
        sta     STMST
        jsr     Emit
        lda     #T_ERRLINE
        jsr     Emit
        lda     TXTST
        sta     CIX
rawch:  ldx     CIX
        lda     LBUFF,x
        jsr     Emit
        inc     CIX
        cmp     #EOL
        bne     rawch
        jsr     SetStmtLen
        lda     OUTIX
        ldy     #2
        sta     (LOMEM),y
        lda     LOMEM
        sta     ZP3
        lda     LOMEM+1
        sta     ZP3+1
        lda     #0
        sta     IOCBX
        jsr     ListLine
        ldy     #1
        lda     (LOMEM),y
        bmi     imm
        jsr     InsertLine
imm:    jmp     MainLoopRun
.endproc

; One byte to the tokenized line (A and X kept). Error 14 past 255 bytes.
.proc Emit
        ldy     OUTIX
        sta     (LOMEM),y
        inc     OUTIX
        beq     long
        rts
long:   lda     #E_LONG
        jmp     Error
.endproc

.proc SetStmtLen
        ldy     STMST
        lda     OUTIX
        sta     (LOMEM),y
        rts
.endproc

; Skips blanks: A = the character at CIX, X = CIX.
.proc SkipSp
        ldx     CIX
loop:   lda     LBUFF,x
        cmp     #' '
        bne     done
        inx
        bne     loop
done:   stx     CIX
        rts
.endproc

; Z set when the statement ends here (':' or EOL); A = the character.
.proc AtStmtEnd
        jsr     SkipSp
        cmp     #':'
        beq     done
        cmp     #EOL
done:   rts
.endproc

; C clear when A is a digit / a letter / either.
.proc IsDigit
        cmp     #'0'
        bcc     no
        cmp     #'9'+1
        rts
no:     sec
        rts
.endproc
.proc IsLetter
        cmp     #'A'
        bcc     no
        cmp     #'Z'+1
        rts
no:     sec
        rts
.endproc
.proc IsAlnum
        jsr     IsLetter
        bcc     yes
        jmp     IsDigit
yes:    rts
.endproc

; A statement name at CIX ('.' abbreviates): C clear, A = its token.
.proc MatchStmt
        lda     #<StmtNames
        sta     ZP2
        lda     #>StmtNames
        sta     ZP2+1
        lda     #0
        sta     TMP1
        sta     TMP3
        lda     #T_ERRLINE
        sta     TMP4
        lda     #1
        sta     TMP2
        jmp     MatchName
.endproc

; An operator or function name from token X to token Y at CIX: C clear,
; A = its token.
.proc MatchOp
        stx     TMP3
        sty     TMP4
        lda     #<OpNames
        sta     ZP2
        lda     #>OpNames
        sta     ZP2+1
        lda     #O_COMMA
        sta     TMP1
        lda     #0
        sta     TMP2
        ; fall into MatchName
.endproc

; The text at CIX against the names at ZP2 (each ends with bit 7 set),
; TMP1 numbering the first; only entries TMP3..TMP4 count; TMP2 non-zero
; lets '.' end a name early. C clear: A = the number, CIX past the name.
.proc MatchName
entry:  lda     TMP4
        cmp     TMP1
        bcc     fail
        ldy     #0
        lda     TMP1
        cmp     TMP3
        bcc     skip
        ldx     CIX
cmpch:    lda     (ZP2),y
        and     #$7F
        cmp     LBUFF,x
        bne     diff
        lda     (ZP2),y
        bmi     full
        iny
        inx
        bne     cmpch
diff:   lda     TMP2
        beq     skip
        lda     LBUFF,x
        cmp     #'.'
        bne     skip
full:   inx
        stx     CIX
        lda     TMP1
        clc
        rts
skip:   lda     (ZP2),y
        bmi     endent
        iny
        bne     skip
endent: iny
        tya
        clc
        adc     ZP2
        sta     ZP2
        bcc     :+
        inc     ZP2+1
:       inc     TMP1
        bne     entry
fail:   sec
        rts
.endproc

; --- expressions -------------------------------------------------------------

; An expression; TTYPE = 0 numeric, $80 string.
.proc TExpr
        jsr     TOperand
        bit     TTYPE
        bmi     done
loop:   jsr     SkipSp
        ldx     #O_LE
        ldy     #O_AND
        jsr     MatchOp
        bcs     num
        cmp     #O_NOT
        beq     bad
        jsr     Emit
        jsr     TOperand
        bit     TTYPE
        bmi     bad
        bpl     loop
num:    lda     #0
        sta     TTYPE
done:   rts
bad:    jmp     SynErr
.endproc

.proc TNumExpr
        jsr     TExpr
        bit     TTYPE
        bmi     bad
        rts
bad:    jmp     SynErr
.endproc

.proc TStrExpr
        jsr     TExpr
        bit     TTYPE
        bpl     bad
        rts
bad:    jmp     SynErr
.endproc

.proc TNumOperand
        jsr     TOperand
        bit     TTYPE
        bmi     bad
        rts
bad:    jmp     SynErr
.endproc

; ')' and its token.
.proc TRparen
        jsr     SkipSp
        cmp     #')'
        bne     bad
        inc     CIX
        lda     #O_RPAR
        jmp     Emit
bad:    jmp     SynErr
.endproc

; One operand: a number, a string, a variable, a function call, a
; bracketed expression, or a unary operator and its operand. A string
; operand may be compared with another one, which makes a number.
.proc TOperand
        jsr     SkipSp
        cmp     #'-'
        bne     notminus
        lda     #O_UMINUS
unary:  jsr     Emit
        inc     CIX
        jmp     TNumOperand
notminus:
        cmp     #'+'
        bne     notplus
        lda     #O_UPLUS
        bne     unary
notplus:
        cmp     #'('
        bne     notpar
        lda     #O_LPAR
        jsr     Emit
        inc     CIX
        jsr     TNumExpr
        jsr     TRparen
        lda     #0
        sta     TTYPE
        rts
notpar: cmp     #'"'
        beq     string
        cmp     #'.'
        beq     number
        jsr     IsDigit
        bcc     number
        jsr     IsLetter
        bcs     bad
        ldx     #O_NOT
        ldy     #O_NOT
        jsr     MatchOp
        bcs     notnot
        jsr     Emit
        jmp     TNumOperand
notnot: lda     CIX
        pha
        ldx     #F_FIRST
        ldy     #F_LAST
        jsr     MatchOp
        bcs     novar
        pha
        jsr     SkipSp
        cmp     #'('
        bne     notfunc
        pla
        tax
        pla
        txa
        jmp     TFunc
notfunc:
        pla
novar:  pla
        sta     CIX
        jsr     TVar
        bit     TTYPE
        bmi     TStrRel
        rts
bad:    jmp     SynErr
number: jsr     AFP
        bcs     bad
        lda     #C_NUM
        jsr     Emit
        ldx     #0
digits: lda     FR0,x
        jsr     Emit
        inx
        cpx     #6
        bne     digits
        lda     #0
        sta     TTYPE
        rts
string: inc     CIX
        lda     #C_STR
        jsr     Emit
        lda     OUTIX
        pha
        jsr     Emit
chars:  ldx     CIX
        lda     LBUFF,x
        cmp     #EOL
        beq     send
        inc     CIX
        cmp     #'"'
        beq     send
        jsr     Emit
        jmp     chars
send:   pla
        tay
        sty     TMP1
        sec
        lda     OUTIX
        sbc     #1
        sbc     TMP1
        sta     (LOMEM),y
        ; fall into TStrRel
.endproc

; After a string operand: a comparison with another string gives a
; number; else the operand stays a string.
.proc TStrRel
        jsr     SkipSp
        ldx     #O_LE
        ldy     #O_EQ
        jsr     MatchOp
        bcs     str
        clc
        adc     #O_SLE-O_LE
        jsr     Emit
        jsr     TOperand
        bit     TTYPE
        bpl     bad
        lda     #0
        sta     TTYPE
        rts
str:    lda     #$80
        sta     TTYPE
        rts
bad:    jmp     SynErr
.endproc

; A function call, its token in A, CIX at the '('.
.proc TFunc
        jsr     Emit
        sec
        sbc     #F_FIRST
        tax
        lda     FuncSyn,x
        pha
        lda     #O_FPAR
        jsr     Emit
        inc     CIX
        pla
        pha
        and     #3
        beq     numarg
        cmp     #1
        beq     strarg
list:   jsr     TNumExpr
        jsr     SkipSp
        cmp     #','
        bne     args
        inc     CIX
        lda     #O_COMMA
        jsr     Emit
        jmp     list
numarg: jsr     TNumExpr
        jmp     args
strarg: jsr     TStrExpr
args:   jsr     TRparen
        pla
        and     #$80
        sta     TTYPE
        bmi     TStrRel
        rts
.endproc

; A variable at CIX: its name (letters and digits, then '$' for a string
; or '(' for an array, both part of the name), its token, and its
; subscripts. TDIM on entry: the variable is being DIMensioned.
; TTYPE = $80 for a string, else 0.
.proc TVar
        lda     TDIM
        pha
        lda     #0
        sta     TDIM
        ldx     CIX
        lda     LBUFF,x
        jsr     IsLetter
        bcs     bad
name:   inx
        lda     LBUFF,x
        jsr     IsAlnum
        bcc     name
        ldy     #0
        cmp     #'$'
        bne     notstr
        ldy     #$80
        inx
        bne     got
notstr: cmp     #'('
        bne     got
        ldy     #$40
        inx
got:    tya
        pha
        txa
        sec
        sbc     CIX
        sta     NAMLEN
        jsr     FindVar
        ora     #$80
        jsr     Emit
        clc
        lda     CIX
        adc     NAMLEN
        sta     CIX
        pla
        bmi     strv
        bne     arr
        pla
        bne     bad
        lda     #0
        sta     TTYPE
        rts
bad:    jmp     SynErr
arr:    pla
        beq     :+
        lda     #O_DAPAR-O_APAR
:       clc
        adc     #O_APAR
        jsr     Emit
        jsr     TNumExpr
        jsr     SkipSp
        cmp     #','
        bne     one
        inc     CIX
        lda     #O_ACOMMA
        jsr     Emit
        jsr     TNumExpr
one:    jsr     TRparen
        lda     #0
        sta     TTYPE
        rts
strv:   jsr     SkipSp          ; the DIM flag stays on the stack
        cmp     #'('
        bne     nosub
        inc     CIX
        pla
        pha
        beq     :+
        lda     #O_DSPAR-O_SPAR
:       clc
        adc     #O_SPAR
        jsr     Emit
        jsr     TNumExpr
        pla
        bne     close
        jsr     SkipSp
        cmp     #','
        bne     close
        inc     CIX
        lda     #O_COMMA
        jsr     Emit
        jsr     TNumExpr
close:  jsr     TRparen
        lda     #$80
        sta     TTYPE
        rts
nosub:  pla
        bne     bad
        lda     #$80
        sta     TTYPE
        rts
.endproc

; The variable named by the NAMLEN characters at CIX: A = its number; a
; new name is added to the name table and gets 8 value bytes (type $80
; for a string, $40 for an array, else 0). Error 4 past 128 variables.
.proc FindVar
        lda     VNTP
        sta     ZP1
        lda     VNTP+1
        sta     ZP1+1
        lda     #0
        sta     TMP1
entry:  ldy     #0
        lda     (ZP1),y
        beq     add
        ldx     CIX
cmpch:    lda     (ZP1),y
        and     #$7F
        cmp     LBUFF,x
        bne     skip
        lda     (ZP1),y
        bmi     last
        iny
        inx
        cpy     NAMLEN
        bcc     cmpch
skip:   lda     (ZP1),y
        bmi     endent
        iny
        bne     skip
endent: iny
next:   tya
        clc
        adc     ZP1
        sta     ZP1
        bcc     :+
        inc     ZP1+1
:       inc     TMP1
        bne     entry
last:   iny
        cpy     NAMLEN
        bne     next
        lda     TMP1
        rts
add:    lda     TMP1
        bpl     room
        lda     #E_VARS
        jmp     Error
room:   lda     VNTD
        sta     MVADR
        lda     VNTD+1
        sta     MVADR+1
        lda     NAMLEN
        sta     MVLEN
        lda     #0
        sta     MVLEN+1
        ldx     #VNTD
        jsr     Expand
        ldx     CIX
        ldy     #0
copy:   lda     LBUFF,x
        sta     (MVADR),y
        inx
        iny
        cpy     NAMLEN
        bne     copy
        dey
        lda     (MVADR),y
        ldx     #$80
        cmp     #'$'
        beq     typed
        ldx     #$40
        cmp     #'('
        beq     typed
        ldx     #0
typed:  stx     TMP2
        ora     #$80
        sta     (MVADR),y
        lda     STMTAB
        sta     MVADR
        lda     STMTAB+1
        sta     MVADR+1
        lda     #8
        sta     MVLEN
        ldx     #STMTAB
        jsr     Expand
        ldy     #0
        lda     TMP2
        sta     (MVADR),y
        iny
        lda     TMP1
        sta     (MVADR),y
        lda     #0
zero:   iny
        sta     (MVADR),y
        cpy     #7
        bne     zero
        lda     TMP1
        rts
.endproc

; --- statements ----------------------------------------------------------------

; Syntax of statement A from its descriptor in SynTab (codes S_...).
; C set on return: another statement follows at once (after THEN).
S_END  = 0                      ; done
S_NUM  = 1                      ; a numeric expression
S_STR  = 2                      ; a string expression
S_HASH = 3                      ; '#' and a numeric expression
S_COM  = 4                      ; ','
S_VAR  = 5                      ; a variable
S_OPT  = 6                      ; the rest may be left out
S_RTN  = 7                      ; a routine (address - 1 follows) does the rest

.proc SynStmt
        asl     a
        tax
        lda     SynTab,x
        sta     VARP
        lda     SynTab+1,x
        sta     VARP+1
loop:   ldy     #0
        lda     (VARP),y
        inc     VARP
        bne     :+
        inc     VARP+1
:       cmp     #S_NUM
        bne     notnum
        jsr     TNumExpr
        jmp     loop
notnum: cmp     #S_STR
        bne     notstr
        jsr     TStrExpr
        jmp     loop
notstr: cmp     #S_HASH
        bne     nothash
        jsr     SkipSp
        cmp     #'#'
        bne     bad
        inc     CIX
        lda     #O_HASH
        jsr     Emit
        jsr     TNumExpr
        jmp     loop
nothash:
        cmp     #S_COM
        bne     notcom
        jsr     SkipSp
        cmp     #','
        bne     bad
        inc     CIX
        lda     #O_COMMA
        jsr     Emit
        jmp     loop
notcom: cmp     #S_VAR
        bne     notvar
        jsr     SkipSp
        jsr     TVar
        jmp     loop
notvar: cmp     #S_OPT
        bne     notopt
        jsr     AtStmtEnd
        bne     loop
        clc
        rts
notopt: cmp     #S_RTN
        bne     done
        iny
        lda     (VARP),y
        pha
        dey
        lda     (VARP),y
        pha
        rts
done:   clc
        rts
bad:    jmp     SynErr
.endproc

; LET and the implied LET: variable = expression of its type.
.proc SynLet
        jsr     SkipSp
        jsr     TVar
        jsr     SkipSp
        cmp     #'='
        bne     bad
        inc     CIX
        bit     TTYPE
        bmi     str
        lda     #O_NASGN
        jsr     Emit
        jsr     TNumExpr
        clc
        rts
str:    lda     #O_SASGN
        jsr     Emit
        jsr     TStrExpr
        clc
        rts
bad:    jmp     SynErr
.endproc

; IF expression THEN (line number | statements).
.proc SynIf
        jsr     TNumExpr
        jsr     SkipSp
        ldx     #O_THEN
        ldy     #O_THEN
        jsr     MatchOp
        bcs     bad
        jsr     Emit
        jsr     SkipSp
        jsr     IsDigit
        bcs     stmt
        jsr     TNumExpr
        clc
        rts
stmt:   sec
        rts
bad:    jmp     SynErr
.endproc

; FOR variable = expression TO expression [STEP expression].
.proc SynFor
        jsr     SkipSp
        jsr     TVar
        bit     TTYPE
        bmi     bad
        jsr     SkipSp
        cmp     #'='
        bne     bad
        inc     CIX
        lda     #O_NASGN
        jsr     Emit
        jsr     TNumExpr
        jsr     SkipSp
        ldx     #O_TO
        ldy     #O_TO
        jsr     MatchOp
        bcs     bad
        jsr     Emit
        jsr     TNumExpr
        jsr     SkipSp
        ldx     #O_STEP
        ldy     #O_STEP
        jsr     MatchOp
        bcs     done
        jsr     Emit
        jsr     TNumExpr
done:   clc
        rts
bad:    jmp     SynErr
.endproc

; ON expression GOTO|GOSUB expression {, expression}.
.proc SynOn
        jsr     TNumExpr
        jsr     SkipSp
        ldx     #O_GOTO
        ldy     #O_GOSUB
        jsr     MatchOp
        bcs     SynBad
        jsr     Emit
        ; fall into SynNumList
.endproc
.proc SynNumList
        jsr     TNumExpr
        jsr     SkipSp
        cmp     #','
        bne     done
        inc     CIX
        lda     #O_COMMA
        jsr     Emit
        jmp     SynNumList
done:   clc
        rts
.endproc
SynBad: jmp     SynErr

; PRINT [#n{,|;}] {expression | , | ;}
.proc SynPrint
        jsr     SkipSp
        cmp     #'#'
        bne     items
        inc     CIX
        lda     #O_HASH
        jsr     Emit
        jsr     TNumExpr
items:  jsr     AtStmtEnd
        beq     done
        cmp     #','
        bne     notcom
        inc     CIX
        lda     #O_COMMA
        jsr     Emit
        jmp     items
notcom: cmp     #';'
        bne     notsemi
        inc     CIX
        lda     #O_SEMI
        jsr     Emit
        jmp     items
notsemi:
        jsr     TExpr
        jmp     items
done:   clc
        rts
.endproc

; INPUT [#n{,|;}] variable {, variable}
.proc SynInput
        jsr     SkipSp
        cmp     #'#'
        bne     SynVarList
        inc     CIX
        lda     #O_HASH
        jsr     Emit
        jsr     TNumExpr
        jsr     SkipSp
        ldy     #O_COMMA
        cmp     #','
        beq     sep
        ldy     #O_SEMI
        cmp     #';'
        bne     SynBad
sep:    inc     CIX
        tya
        jsr     Emit
        ; fall into SynVarList
.endproc
; variable {, variable}
.proc SynVarList
        jsr     SkipSp
        jsr     TVar
        jsr     SkipSp
        cmp     #','
        bne     done
        inc     CIX
        lda     #O_COMMA
        jsr     Emit
        jmp     SynVarList
done:   clc
        rts
.endproc

; DIM name(n[,m]) | name$(n) {, ...}
.proc SynDim
        lda     #1
        sta     TDIM
        jsr     SkipSp
        jsr     TVar
        jsr     SkipSp
        cmp     #','
        bne     done
        inc     CIX
        lda     #O_COMMA
        jsr     Emit
        jmp     SynDim
done:   clc
        rts
.endproc

; LIST [file[,]] [from[,to]]
.proc SynList
        jsr     AtStmtEnd
        beq     done
        jsr     TExpr
        bit     TTYPE
        bpl     afternum
        jsr     SkipSp
        cmp     #','
        bne     done
        inc     CIX
        lda     #O_COMMA
        jsr     Emit
        jsr     TNumExpr
afternum:
        jsr     SkipSp
        cmp     #','
        bne     done
        inc     CIX
        lda     #O_COMMA
        jsr     Emit
        jsr     TNumExpr
done:   clc
        rts
.endproc
