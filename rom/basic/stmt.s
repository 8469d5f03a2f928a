; Statements: assignment, flow of control, the run-time stack, DIM, DATA,
; PRINT and INPUT. Each starts with TIX at its first operand token and
; returns to the run loop; one that goes elsewhere sets STMCUR and NXTSTM.

.segment "HOT"
XRem:
        rts

; A kept syntax error cannot run.
XErrLine:
        lda     #17
        jmp     ErrorRun

; LET and the implied LET.
.proc XLet
        NEXTTOK
        and     #$7F
        jsr     VarAddr
        ldy     #0
        lda     (VARP),y
        bmi     str
        and     #$40
        beq     scalar
        jsr     ArrElem
scalar: lda     VARP+1
        pha
        lda     VARP
        pha
        inc     TIX             ; '='
        jsr     Eval
        pla
        sta     VARP
        pla
        sta     VARP+1
        jmp     StoreFR0
str:    jsr     StrTarget
        inc     TIX             ; '='
        jsr     Eval
        jmp     StrAssign
.endproc

; FR0 into the variable (or element) at VARP.
.proc StoreFR0
        ldy     #2
        ldx     #0
loop:   lda     FR0,x
        sta     (VARP),y
        iny
        inx
        cpx     #6
        bne     loop
        rts
.endproc

; The string variable at VARP (its token read) as the target of an
; assignment: TVARP ... TSUBB.
.proc StrTarget
        jsr     StrVar
        ldx     #1
copy:   lda     VARP,x
        sta     TVARP,x
        lda     SADR,x
        sta     TADR,x
        lda     SLEN,x
        sta     TLEN,x
        lda     SDIM,x
        sta     TDIMV,x
        lda     INT1,x
        sta     TI1,x
        lda     INT2,x
        sta     TI2,x
        dex
        bpl     copy
        lda     SUBB
        sta     TSUBB
        rts
.endproc

; The string SADR/SLEN into the target: the whole string (its length
; becomes the characters stored), from position TI1 on (length TI1 - 1 +
; stored), or into TI1..TI2 (the length grows to cover them). Characters
; beyond the room are dropped; a position beyond the DIM length is error 5.
.proc StrAssign
        lda     TI1
        ora     TI1+1
        bne     part
        lda     #1
        sta     TI1
        lda     TDIMV
        sta     CNT
        lda     TDIMV+1
        sta     CNT+1
        jmp     room
part:   lda     TDIMV           ; TI1 <= DIM
        cmp     TI1
        lda     TDIMV+1
        sbc     TI1+1
        bcs     @near12
        jmp     StrLenBad
@near12:
        lda     TSUBB
        beq     toend
        lda     TDIMV           ; TI2 <= DIM
        cmp     TI2
        lda     TDIMV+1
        sbc     TI2+1
        bcs     @near11
        jmp     StrLenBad
@near11:
        sec                     ; room TI2 - TI1 + 1 > 0
        lda     TI2
        sbc     TI1
        sta     CNT
        lda     TI2+1
        sbc     TI1+1
        sta     CNT+1
        bcs     @near10
        jmp     StrLenBad
@near10:
        jmp     plus1
toend:  sec                     ; room DIM - TI1 + 1
        lda     TDIMV
        sbc     TI1
        sta     CNT
        lda     TDIMV+1
        sbc     TI1+1
        sta     CNT+1
plus1:  inc     CNT
        bne     room
        inc     CNT+1
room:   ; CNT = min(SLEN, room)
        lda     SLEN
        cmp     CNT
        lda     SLEN+1
        sbc     CNT+1
        bcs     :+
        lda     SLEN
        sta     CNT
        lda     SLEN+1
        sta     CNT+1
:       ; destination TADR + TI1 - 1
        clc
        lda     TADR
        adc     TI1
        sta     ZP3
        lda     TADR+1
        adc     TI1+1
        sta     ZP3+1
        lda     ZP3
        bne     :+
        dec     ZP3+1
:       dec     ZP3
        ; new length: TI1 - 1 + CNT
        clc
        lda     TI1
        adc     CNT
        sta     INT1
        lda     TI1+1
        adc     CNT+1
        sta     INT1+1
        lda     INT1
        bne     :+
        dec     INT1+1
:       dec     INT1
        lda     TSUBB
        beq     setlen
        lda     INT1            ; a middle part: the length never shrinks
        cmp     TLEN
        lda     INT1+1
        sbc     TLEN+1
        bcs     setlen
        lda     TLEN
        sta     INT1
        lda     TLEN+1
        sta     INT1+1
setlen: lda     TVARP
        sta     VARP
        lda     TVARP+1
        sta     VARP+1
        ldy     #4
        lda     INT1
        sta     (VARP),y
        iny
        lda     INT1+1
        sta     (VARP),y
        lda     SADR
        sta     ZP1
        lda     SADR+1
        sta     ZP1+1
        ; fall into MemMove
.endproc
; CNT bytes from (ZP1) to (ZP3), overlapping or not.
.proc MemMove
        lda     ZP1
        cmp     ZP3
        lda     ZP1+1
        sbc     ZP3+1
        bcc     up
        jmp     MoveDown
up:     jmp     MoveUp
.endproc
StrLenBad:
        lda     #E_STRLEN
        jmp     ErrorRun

; IF: a false condition skips the rest of the line.
.proc XIf
        jsr     Eval
        inc     TIX             ; THEN
        lda     FR0
        beq     false
        lda     TIX
        cmp     NXTSTM
        bcc     XGoto           ; THEN line number
        rts                     ; THEN statements
false:  ldy     #2
        lda     (STMCUR),y
        sta     NXTSTM
        rts
.endproc

.proc XGoto
        jsr     EvalLine
.endproc
; Goes on at the start of line LINENO; error 12 when there is none.
.proc GotoLine
        ldy     #1              ; forward: search from this line on
        lda     LINENO+1
        cmp     (STMCUR),y
        bcc     start
        bne     here
        dey
        lda     LINENO
        cmp     (STMCUR),y
        bcc     start
here:   lda     STMCUR
        sta     ZP1
        lda     STMCUR+1
        sta     ZP1+1
        jsr     FindLineFrom
        jmp     found
start:  jsr     FindLine
found:  bcs     none
        lda     ZP1
        sta     STMCUR
        lda     ZP1+1
        sta     STMCUR+1
        lda     #3
        sta     NXTSTM
        rts
none:   lda     #E_LINE
        jmp     ErrorRun
.endproc

.proc XGosub
        jsr     EvalLine
        jsr     PushGosub
        jmp     GotoLine
.endproc

; A GOSUB entry that returns to statement NXTSTM of this line.
.proc PushGosub
        lda     #4
        jsr     Reserve
        ldy     #0
        lda     (STMCUR),y
        sta     (ZP2),y
        iny
        lda     (STMCUR),y
        sta     (ZP2),y
        iny
        lda     NXTSTM
        sta     (ZP2),y
        iny
        lda     #$FF
        sta     (ZP2),y
        rts
.endproc

; ZP2 = BMEMTOP, which grows by A; error 2 when it would reach MEMTOP.
.proc Reserve
        ldx     BMEMTOP
        stx     ZP2
        ldx     BMEMTOP+1
        stx     ZP2+1
        clc
        adc     BMEMTOP
        sta     BMEMTOP
        bcc     :+
        inc     BMEMTOP+1
:       lda     BMEMTOP
        cmp     MEMTOP
        lda     BMEMTOP+1
        sbc     MEMTOP+1
        bcs     full
        rts
full:   lda     ZP2             ; as it was
        sta     BMEMTOP
        lda     ZP2+1
        sta     BMEMTOP+1
        lda     #E_MEM
        jmp     ErrorRun
.endproc

; ZP2 = the header of the top run-time stack entry (BMEMTOP - 4), A = its
; type; Z set when the stack is empty.
.proc TopEntry
        lda     BMEMTOP
        cmp     RUNSTK
        bne     some
        lda     BMEMTOP+1
        cmp     RUNSTK+1
        beq     done
some:   sec
        lda     BMEMTOP
        sbc     #4
        sta     ZP2
        lda     BMEMTOP+1
        sbc     #0
        sta     ZP2+1
        ldy     #3
        lda     (ZP2),y
        ldy     #1              ; Z clear
done:   rts
.endproc

; Drops the top entry (type A): 4 bytes for GOSUB, 16 for FOR.
.proc DropEntry
        ldx     #4
        cmp     #$FF
        beq     :+
        ldx     #16
:       stx     TMP1
        sec
        lda     BMEMTOP
        sbc     TMP1
        sta     BMEMTOP
        bcs     :+
        dec     BMEMTOP+1
:       rts
.endproc

; RETURN: to the statement after the last GOSUB; FOR entries above it
; go. Error 16 with no GOSUB, 15 when its line was deleted.
.proc XReturn
loop:   jsr     TopEntry
        beq     none
        cmp     #$FF
        beq     gosub
        jsr     DropEntry
        jmp     loop
gosub:  jsr     DropEntry
        ldy     #2
        lda     (ZP2),y
        pha
        jsr     EntryLine
        pla
        sta     NXTSTM
        rts
none:   lda     #E_RETURN
        jmp     ErrorRun
.endproc

; STMCUR = the line of the entry at ZP2 (its header); error 15 if gone.
.proc EntryLine
        ldy     #0
        lda     (ZP2),y
        sta     LINENO
        iny
        lda     (ZP2),y
        sta     LINENO+1
        cmp     (STMCUR),y      ; this line? (the usual loop)
        bne     search
        dey
        lda     LINENO
        cmp     (STMCUR),y
        beq     done
search: jsr     FindLine
        bcs     gone
        lda     ZP1
        sta     STMCUR
        lda     ZP1+1
        sta     STMCUR+1
done:   rts
gone:   lda     #E_DELETED
        jmp     ErrorRun
.endproc

.proc XPop
        jsr     TopEntry
        beq     done
        jmp     DropEntry
done:   rts
.endproc

; FOR v = a TO b [STEP c]: an entry with the limit and step; the loop
; body runs at least once.
.proc XFor
        NEXTTOK
        and     #$7F
        sta     FORVAR
        jsr     VarAddr
        lda     VARP+1
        pha
        lda     VARP
        pha
        inc     TIX             ; '='
        jsr     Eval
        pla
        sta     VARP
        pla
        sta     VARP+1
        jsr     StoreFR0
        inc     TIX             ; TO
        jsr     Eval
        ldx     #<FORBUF
        ldy     #>FORBUF
        jsr     FST0R
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_STEP
        bne     one
        inc     TIX
        jsr     Eval
        jmp     step
one:    lda     #1
        jsr     SetBool
step:   ldx     #<(FORBUF+6)
        ldy     #>(FORBUF+6)
        jsr     FST0R
        ; a loop of the same variable still open goes
        jsr     TopEntry
        beq     push
        cmp     FORVAR
        bne     push
        jsr     DropEntry
push:   lda     #16
        jsr     Reserve
        ldy     #0
lim:    lda     FORBUF,y
        sta     (ZP2),y
        iny
        cpy     #12
        bne     lim
        lda     ZP2
        clc
        adc     #12
        sta     ZP2
        bcc     :+
        inc     ZP2+1
:       ldy     #0
        lda     (STMCUR),y
        sta     (ZP2),y
        iny
        lda     (STMCUR),y
        sta     (ZP2),y
        iny
        lda     NXTSTM
        sta     (ZP2),y
        iny
        lda     FORVAR
        sta     (ZP2),y
        rts
.endproc

; NEXT v: adds the step; goes back while the limit is not passed.
.proc XNext
        NEXTTOK
        and     #$7F
        sta     FORVAR
find:   jsr     TopEntry
        beq     nofor
        cmp     #$FF
        beq     nofor
        cmp     FORVAR
        beq     found
        jsr     DropEntry       ; an inner loop left open
        jmp     find
nofor:  lda     #E_NOFOR
        jmp     ErrorRun
found:  lda     ZP2             ; ZP2 = the entry's start
        sec
        sbc     #12
        sta     ZP2
        bcs     :+
        dec     ZP2+1
:       lda     FORVAR
        jsr     VarAddr
        ldy     #2
        ldx     #0
ld:     lda     (VARP),y
        sta     FR0,x
        iny
        inx
        cpx     #6
        bne     ld
        ldy     #6
        ldx     #0
st:     lda     (ZP2),y
        sta     FR1,x
        iny
        inx
        cpx     #6
        bne     st
        jsr     FADD
        bcs     fperr
        jsr     StoreFR0
        ldy     #0
lm:     lda     (ZP2),y
        sta     FR1,y
        iny
        cpy     #6
        bne     lm
        jsr     FCompare
        sta     TMP1
        ldy     #6              ; the sign of the step
        lda     (ZP2),y
        bmi     down
        lda     TMP1
        cmp     #2
        beq     done
        jmp     again
down:   lda     TMP1
        beq     done
again:  lda     ZP2
        clc
        adc     #12
        sta     ZP2
        bcc     :+
        inc     ZP2+1
:       ldy     #2
        lda     (ZP2),y
        pha
        jsr     EntryLine
        pla
        sta     NXTSTM
        rts
done:   lda     #16
        sta     TMP1
        sec
        lda     BMEMTOP
        sbc     TMP1
        sta     BMEMTOP
        bcs     :+
        dec     BMEMTOP+1
:       rts
fperr:  lda     #E_FP
        jmp     ErrorRun
.endproc

; ON n GOTO|GOSUB a, b, ...: the n-th line; none when n is 0 or too big.
.proc XOn
        jsr     EvalByte
        sta     ONCNT
        NEXTTOK
        sta     ONTYPE
        lda     ONCNT
        beq     done
item:   jsr     EvalLine
        dec     ONCNT
        beq     take
        NEXTTOK
        cmp     #O_COMMA
        beq     item
done:   rts
take:   lda     ONTYPE
        cmp     #O_GOSUB
        bne     go
        jsr     PushGosub
go:     jmp     GotoLine
.endproc

.segment "COLD"
; END, and a program running into its end: files closed, sound off.
.proc XEnd
        jsr     CloseAll
        jsr     SoundOff
        jmp     ReadyRun
.endproc

.segment "HOT"
.proc XStop
        jmp     StoppedRun
.endproc

.segment "COLD"
; CONT: on with the line after the one that stopped.
.proc XCont
        lda     STOPLN
        sta     LINENO
        lda     STOPLN+1
        sta     LINENO+1
        jsr     FindLine
        bcs     there           ; deleted: the next one
        ldy     #2
        lda     (ZP1),y
        clc
        adc     ZP1
        sta     ZP1
        bcc     there
        inc     ZP1+1
there:  ldy     #1
        lda     (ZP1),y
        bmi     done            ; nothing after it
        lda     ZP1
        sta     STMCUR
        lda     ZP1+1
        sta     STMCUR+1
        lda     #3
        sta     NXTSTM
done:   rts
.endproc

; RUN [file]: variables cleared, TRAP off, from the first line.
.proc XRun
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_COLON
        beq     start
        cmp     #O_EOL
        beq     start
        jsr     LoadFile
start:  jsr     ClearVars
        jsr     CloseAll
        lda     #$80
        sta     TRAPLN+1
        lda     STMTAB
        sta     STMCUR
        lda     STMTAB+1
        sta     STMCUR+1
        lda     #3
        sta     NXTSTM
        ldy     #1
        lda     (STMCUR),y
        bmi     empty
        rts
empty:  jmp     ReadyRun
.endproc

.proc XNew
        jsr     DoNew
        jmp     ReadyRun
.endproc

.proc XClr
        jmp     ClearVars
.endproc

; Every variable to 0 or not DIMed; the string/array space and the run-time
; stack emptied; READ from the first DATA.
.proc ClearVars
        lda     VVTP
        sta     ZP1
        lda     VVTP+1
        sta     ZP1+1
loop:   lda     ZP1
        cmp     STMTAB
        lda     ZP1+1
        sbc     STMTAB+1
        bcs     done
        ldy     #0
        lda     (ZP1),y
        and     #$C0
        sta     (ZP1),y
        lda     #0
        ldy     #2
zero:   sta     (ZP1),y
        iny
        cpy     #8
        bne     zero
        clc
        lda     ZP1
        adc     #8
        sta     ZP1
        bcc     loop
        inc     ZP1+1
        bne     loop
done:   lda     STARP
        sta     RUNSTK
        sta     BMEMTOP
        lda     STARP+1
        sta     RUNSTK+1
        sta     BMEMTOP+1
        ; fall into RestoreAll
.endproc
.proc RestoreAll
        lda     STMTAB
        sta     DLINE
        lda     STMTAB+1
        sta     DLINE+1
        lda     #0
        sta     DOFF
        rts
.endproc

.proc XRestore
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_COLON
        beq     RestoreAll
        cmp     #O_EOL
        beq     RestoreAll
        jsr     Hot_EvalLine
        jsr     FindLine
        lda     ZP1
        sta     DLINE
        lda     ZP1+1
        sta     DLINE+1
        lda     #0
        sta     DOFF
        rts
.endproc

.segment "HOT"
; DIM a(n[,m]), s$(n), ...: space from the string/array area, cleared to
; zeros (TODO(verify) whether the machine's BASIC clears it).
.proc XDim
item:   NEXTTOK
        and     #$7F
        jsr     VarAddr
        ldy     #0
        lda     (VARP),y
        lsr     a
        bcc     @near9             ; already DIMed
        jmp     bad
@near9:
        lda     VARP+1
        pha
        lda     VARP
        pha
        inc     TIX             ; '('
        jsr     EvalInt
        pla
        sta     VARP
        pla
        sta     VARP+1
        ldy     #0
        lda     (VARP),y
        bpl     @near8
        jmp     string
@near8:
        ; an array: (n + 1) x (m + 1) numbers
        inc     INT1
        bne     :+
        inc     INT1+1
        bne     @near7
        jmp     bad
@near7:
:       ldy     #4
        lda     INT1
        sta     (VARP),y
        iny
        lda     INT1+1
        sta     (VARP),y
        lda     #1
        sta     INT2
        lda     #0
        sta     INT2+1
        NEXTTOK
        cmp     #O_ACOMMA
        bne     onedim
        lda     VARP+1
        pha
        lda     VARP
        pha
        jsr     EvalInt
        pla
        sta     VARP
        pla
        sta     VARP+1
        inc     TIX             ; ')'
        lda     INT1
        clc
        adc     #1
        sta     INT2
        lda     INT1+1
        adc     #0
        sta     INT2+1
        bcc     @near6
        jmp     bad
@near6:
onedim: ldy     #6
        lda     INT2
        sta     (VARP),y
        iny
        lda     INT2+1
        sta     (VARP),y
        ; size: n x m x 6
        ldy     #4
        lda     (VARP),y
        sta     INT1
        iny
        lda     (VARP),y
        sta     INT1+1
        lda     INT2
        sta     CNT
        lda     INT2+1
        sta     CNT+1
        jsr     Mul16
        bcc     @near5
        jmp     nomem
@near5:
        lda     INT1+1          ; x 6 stays below 65536
        cmp     #>10923
        bcc     @near4
        jmp     nomem
@near4:
        asl     INT1
        rol     INT1+1
        lda     INT1
        ldx     INT1+1
        asl     INT1
        rol     INT1+1
        adc     INT1
        sta     MVLEN
        txa
        adc     INT1+1
        sta     MVLEN+1
        jmp     alloc
string: inc     TIX             ; ')'
        lda     INT1
        ora     INT1+1
        beq     bad
        ldy     #4
        lda     #0
        sta     (VARP),y
        iny
        sta     (VARP),y
        iny
        lda     INT1
        sta     MVLEN
        sta     (VARP),y
        iny
        lda     INT1+1
        sta     MVLEN+1
        sta     (VARP),y
alloc:  lda     RUNSTK
        sta     MVADR
        lda     RUNSTK+1
        sta     MVADR+1
        ldx     #RUNSTK
        jsr     Expand
        ; offset from STARP, DIMed
        ldy     #2
        sec
        lda     MVADR
        sbc     STARP
        sta     (VARP),y
        iny
        lda     MVADR+1
        sbc     STARP+1
        sta     (VARP),y
        ldy     #0
        lda     (VARP),y
        ora     #1
        sta     (VARP),y
        ; zeros
        lda     MVADR
        sta     ZP1
        lda     MVADR+1
        sta     ZP1+1
        ldx     MVLEN+1
        ldy     #0
        tya
        cpx     #0
        beq     part
page:   sta     (ZP1),y
        iny
        bne     page
        inc     ZP1+1
        dex
        bne     page
part:   ldx     MVLEN
        beq     next
rest:   sta     (ZP1),y
        iny
        dex
        bne     rest
next:   NEXTTOK
        cmp     #O_COMMA
        bne     done
        jmp     item
done:   rts
bad:    lda     #E_DIM
        jmp     ErrorRun
nomem:  lda     #E_MEM
        jmp     ErrorRun
.endproc

.proc XPoke
        jsr     EvalInt
        lda     INT1
        pha
        lda     INT1+1
        pha
        inc     TIX             ; ','
        jsr     EvalByte
        tax
        pla
        sta     INT1+1
        pla
        sta     INT1
        txa
        ldy     #0
        sta     (INT1),y
        rts
.endproc

.segment "COLD"
.proc XDeg
        lda     #6
        sta     DEGFLG
        rts
.endproc

.proc XRad
        lda     #0
        sta     DEGFLG
        rts
.endproc

; TRAP n: a later error goes to line n (n >= 32768: no trapping).
.proc XTrap
        jsr     Hot_EvalInt
        sta     TRAPLN
        stx     TRAPLN+1
        rts
.endproc

.proc XBye
        jmp     BLKBDV
.endproc

.proc XDos
        jmp     (DOSVEC)
.endproc

; --- PRINT and INPUT ------------------------------------------------------------

.segment "HOT"
; '#n' at TIX (the '#' read): IOX = n x 16; error 20 above 7. A ',' or
; ';' after it is passed.
.proc HashIocb
        jsr     EvalByte
        cmp     #8
        bcs     bad
        asl     a
        asl     a
        asl     a
        asl     a
        sta     IOX
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_COMMA
        beq     skip
        cmp     #O_SEMI
        bne     done
skip:   inc     TIX
done:   rts
bad:    lda     #E_DEVNUM
        jmp     ErrorRun
.endproc

; PRINT: ';' joins, ',' goes to the next tab stop (every PTABW columns);
; EOL at the end unless the last item was one of them.
.proc XPrint
        lda     #0
        sta     IOCBX
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_HASH
        bne     items
        inc     TIX
        jsr     HashIocb
        lda     IOX
        sta     IOCBX
items:  lda     #0
        sta     PRSEP
loop:   ldy     TIX
        lda     (STMCUR),y
        cmp     #O_COLON
        beq     end
        cmp     #O_EOL
        beq     end
        cmp     #O_SEMI
        bne     notsemi
        inc     TIX
        sta     PRSEP
        bne     loop
notsemi:
        cmp     #O_COMMA
        bne     value
        inc     TIX
        sta     PRSEP
tab:    lda     #' '
        jsr     PutChar
        lda     PCOL
tabmod: sec
        sbc     PTABW
        beq     loop
        bcs     tabmod
        bcc     tab
value:  jsr     Eval
        jsr     PrintValue
        jmp     items
end:    lda     PRSEP
        bne     done
        lda     #EOL
        jsr     PutChar
done:   lda     #0
        sta     IOCBX
        rts
.endproc

; The value just evaluated: FR0 or the string SADR/SLEN.
.proc PrintValue
        bit     VTYPE
        bmi     PrintStr
        jmp     PrintNum
.endproc
.proc PrintStr
        lda     SLEN
        sta     CNT
        lda     SLEN+1
        sta     CNT+1
        ldy     #0
loop:   lda     CNT
        ora     CNT+1
        beq     done
        lda     (SADR),y
        jsr     PutChar
        iny
        bne     :+
        inc     SADR+1
:       lda     CNT
        bne     :+
        dec     CNT+1
:       dec     CNT
        jmp     loop
done:   rts
.endproc

; INPUT [#n,] v, ...: numbers separated by commas, a string takes the
; rest of its line; a new line (with '?' on the screen) when one runs out.
; Error 8 for what is not a number.
.proc XInput
        lda     #0
        sta     IOCBX
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_HASH
        bne     first
        inc     TIX
        jsr     HashIocb
        lda     IOX
        sta     IOCBX
first:  jsr     InLine
var:    NEXTTOK
        and     #$7F
        jsr     VarAddr
        ldy     #0
        lda     (VARP),y
        bmi     str
        and     #$40
        beq     num
        jsr     ArrElem
num:    ldx     CIX             ; a line used up: another one
        lda     LBUFF,x
        cmp     #EOL
        bne     :+
        jsr     InLine
:       jsr     AFP
        bcs     bad
        jsr     StoreFR0
        jsr     InSkip
        cmp     #','
        beq     comma
        cmp     #EOL
        bne     bad
        beq     next
comma:  inc     CIX
        jmp     next
str:    jsr     StrTarget
        ldx     CIX
        lda     LBUFF,x
        cmp     #EOL
        bne     :+
        jsr     InLine
:       clc
        lda     #<LBUFF
        adc     CIX
        sta     SADR
        lda     #>LBUFF
        adc     #0
        sta     SADR+1
        ldx     CIX
        ldy     #0
len:    lda     LBUFF,x
        cmp     #EOL
        beq     :+
        inx
        iny
        bne     len
:       stx     CIX
        sty     SLEN
        lda     #0
        sta     SLEN+1
        jsr     StrAssign
next:   NEXTTOK
        cmp     #O_COMMA
        beq     var
        dec     TIX
        lda     #0
        sta     IOCBX
        rts
bad:    lda     #E_INPUT
        jmp     ErrorRun
.endproc

; Blanks at CIX passed; A = the character.
.proc InSkip
        ldx     CIX
loop:   lda     LBUFF,x
        cmp     #' '
        bne     done
        inx
        bne     loop
done:   stx     CIX
        rts
.endproc

; A line for INPUT into LBUFF from IOCBX, '?' first on the screen.
.proc InLine
        lda     IOCBX
        bne     read
        lda     #'?'
        jsr     PutChar
read:   ldx     IOCBX
        lda     #CMD_GETREC
        sta     ICCOM,x
        lda     #<LBUFF
        sta     ICBAL,x
        lda     #>LBUFF
        sta     ICBAH,x
        lda     #120
        sta     ICBLL,x
        lda     #0
        sta     ICBLH,x
        jsr     CIOV
        bpl     ok
        cpy     #ST_TRUNC
        beq     ok
        jmp     IoError
ok:     lda     #EOL
        sta     LBUFF+120
        lda     #0
        sta     PCOL
        sta     CIX
        lda     #<LBUFF
        sta     INBUFF
        lda     #>LBUFF
        sta     INBUFF+1
        rts
.endproc

; --- DATA and READ -------------------------------------------------------------

; READ v, ...: the next items of the DATA statements in line order.
.proc XRead
var:    NEXTTOK
        and     #$7F
        jsr     VarAddr
        ldy     #0
        lda     (VARP),y
        bmi     str
        and     #$40
        beq     num
        jsr     ArrElem
num:    jsr     NextData
        jsr     AFP
        bcs     bad
        jsr     StoreFR0
        jsr     DataSkip
        jmp     next
str:    jsr     StrTarget
        jsr     NextData
        clc
        lda     INBUFF
        adc     CIX
        sta     SADR
        lda     INBUFF+1
        adc     #0
        sta     SADR+1
        ldy     CIX
        ldx     #0
len:    lda     (INBUFF),y
        cmp     #','
        beq     :+
        cmp     #EOL
        beq     :+
        iny
        inx
        bne     len
:       sty     CIX
        stx     SLEN
        lda     #0
        sta     SLEN+1
        jsr     StrAssign
        jsr     DataSkip
next:   NEXTTOK
        cmp     #O_COMMA
        beq     var
        dec     TIX
        rts
bad:    lda     #E_INPUT
        jmp     ErrorRun
.endproc

; After an item: past its ',' (DOFF the next item) or its EOL (DATA of
; the next lines).
.proc DataSkip
        ldy     CIX
loop:   lda     (INBUFF),y
        cmp     #' '
        bne     :+
        iny
        bne     loop
:       cmp     #','
        beq     comma
        cmp     #EOL
        bne     bad
        ldy     #2
        lda     (DLINE),y
        clc
        adc     DLINE
        sta     DLINE
        bcc     :+
        inc     DLINE+1
:       lda     #0
        sta     DOFF
        rts
comma:  iny
        sty     DOFF
        rts
bad:    lda     #E_INPUT
        jmp     ErrorRun
.endproc

; INBUFF/CIX at the next DATA item; error 6 when there is none.
.proc NextData
        lda     DOFF
        bne     have
line:   ldy     #1
        lda     (DLINE),y
        bmi     none
        ldy     #3
stmt:   tya
        ldy     #2
        cmp     (DLINE),y
        bcs     nextln
        tay
        iny
        lda     (DLINE),y
        cmp     #T_DATA
        beq     data
        dey
        lda     (DLINE),y
        tay
        jmp     stmt
data:   iny
        sty     DOFF
        jmp     have
nextln: ldy     #2
        lda     (DLINE),y
        clc
        adc     DLINE
        sta     DLINE
        bcc     line
        inc     DLINE+1
        bne     line
none:   lda     #E_DATA
        jmp     ErrorRun
have:   lda     DLINE
        sta     INBUFF
        lda     DLINE+1
        sta     INBUFF+1
        lda     DOFF
        sta     CIX
        rts
.endproc
