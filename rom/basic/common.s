; What both banks hold at the same addresses (see banks.inc; basic.s
; assembles this file once for each bank): the entries that reset the
; stack, the helpers that code of either bank calls, and the far calls.
; Code here runs with either bank in, so it calls nothing outside this
; file but the OS, and reaches a bank only through an entry or a far call.

; --- the entries that reset the stack ------------------------------------------
; Each selects the bank its code is in (Error and Stopped keep A and Y).
Start:  sta     BANKCOLD
        jmp     StartRun
Ready:  sta     BANKCOLD
        jmp     ReadyRun
MainLoop:
        sta     BANKCOLD
        jmp     MainLoopRun
Error:  sta     BANKHOT         ; A: the error number
        jmp     ErrorRun
Stopped:
        sta     BANKHOT
        jmp     StoppedRun

InitRts:
        rts

; The pointers from page-zero address X up to BMEMTOP: +1, or +A.
.proc AddOne
        lda     #1
plusa:  sta     TMP5
add:    clc
        lda     0,x
        adc     TMP5
        sta     0,x
        bcc     :+
        inc     1,x
:       inx
        inx
        cpx     #BMEMTOP+2
        bcc     add
        rts
.endproc
AddA = AddOne::plusa

; Close IOCB 7 when BASIC itself opened it (LIST, ENTER, SAVE, LOAD ...).
.proc Close7
        lda     #0
        sta     ENTIOCB
        lda     IO7FLG
        beq     done
        lda     #0
        sta     IO7FLG
        ldx     #$70
        lda     #CMD_CLOSE
        sta     ICCOM,x
        jsr     CIOV
done:   rts
.endproc

; --- errors and messages ---------------------------------------------------

; An EOL unless the last output ended a line.
.proc FreshLine
        lda     PCOL
        beq     done
        lda     #EOL
        jmp     PutChar
done:   rts
.endproc

; The message at Messages + X (last character with bit 7 set).
.proc PrintMsg
loop:   lda     Messages,x
        pha
        and     #$7F
        jsr     PutChar
        inx
        pla
        bpl     loop
        rts
.endproc

Messages:
MsgReady:   .byte "READ", 'Y'|$80
MsgError:   .byte "ERROR", '-'|$80
MsgAtLine:  .byte " AT LINE", ' '|$80
MsgStopped: .byte "STOPPE", 'D'|$80

; The integer A (low), X (high) in decimal.
.proc PrintInt
        sta     FR0
        stx     FR0+1
        jsr     IFP
        ; fall into PrintNum
.endproc
; FR0 as PRINT shows it.
.proc PrintNum
        jsr     NumText
        ldy     #0
loop:   lda     (INBUFF),y
        pha
        and     #$7F
        jsr     PutChar
        iny
        pla
        bpl     loop
        rts
.endproc

; FR0 as text at INBUFF, as PRINT and STR$ give it: the package's text
; (FASC) cut to 9 significant digits, the rest dropped, not rounded
; (7005.32144587931 prints 7005.32144, 1/3 0.333333333). Only digits after
; the point are dropped: FASC writes up to 10 before it, and those all stay
; (1234567891 prints whole; TODO(verify): that a 10-digit integer prints
; whole, the machine going to d.dddE+nn only past 10 integer digits). Zeros
; the cut leaves at the end of the fraction go, and then a bare point. In
; d.dddE+nn the mantissa is cut the same way, the exponent kept. The last
; character has bit 7 set, as FASC leaves it. Uses FR2 as scratch, which
; FASC has just used for its own.
.proc NumText
        count   = FR2            ; significant digits so far
        frac    = FR2+1          ; bit 7: past the point
        rd      = FR2+2          ; read index
        wr      = FR2+3          ; write index
        ch      = FR2+4          ; the character as read, bit 7 = the last
        jsr     FASC
        lda     #0
        sta     count
        sta     frac
        sta     rd
        sta     wr
loop:   ldy     rd
        inc     rd
        lda     (INBUFF),y
        sta     ch
        and     #$7F
        cmp     #'E'
        beq     expo
        cmp     #'.'
        beq     point
        cmp     #'0'
        bcc     keep            ; the sign
        bne     digit
        ldy     count
        beq     keep            ; a zero before the first significant digit
digit:  inc     count
        bit     frac
        bpl     keep
        ldy     count
        cpy     #10
        bcs     next            ; past the ninth significant digit: dropped
        bcc     keep
point:  ldy     #$80
        sty     frac
keep:   ldy     wr
        sta     (INBUFF),y
        inc     wr
next:   bit     ch
        bpl     loop
        jsr     trim
        ldy     wr
        dey
        lda     (INBUFF),y
        ora     #$80
        sta     (INBUFF),y
        rts
expo:   jsr     trim            ; then "E+nn" as FASC wrote it
        ldy     rd
        dey
copy:   lda     (INBUFF),y
        sty     rd
        ldy     wr
        sta     (INBUFF),y
        inc     wr
        ldy     rd
        iny
        asl     a
        bcc     copy
        rts
; Zeros at the end of the fraction written so far, then a bare point.
trim:   bit     frac
        bpl     done
        ldy     wr
tz:     dey
        lda     (INBUFF),y
        cmp     #'0'
        beq     tz
        cmp     #'.'
        beq     cut
        iny
cut:    sty     wr
done:   rts
.endproc

; One character to IOCB IOCBX, keeping X and Y; counts the column for
; PRINT's commas. An error status stops with that error.
.proc PutChar
        sta     PUTCH
        stx     PUTX
        sty     PUTY
        ldx     IOCBX
        lda     #CMD_PUTCHR
        sta     ICCOM,x
        lda     #0
        sta     ICBLL,x
        sta     ICBLH,x
        lda     PUTCH
        jsr     CIOV
        bmi     IoError
        inc     PCOL
        lda     PUTCH
        cmp     #EOL
        bne     :+
        lda     #0
        sta     PCOL
:       ldx     PUTX
        ldy     PUTY
        rts
.endproc

; Command A on IOCB X (a file name, or a buffer, may lie in either bank); an error status stops with it (BREAK: STOPPED).
.proc Cio
        sta     ICCOM,x
        jsr     CIOV
        bmi     err
        rts
err:    jmp     IoError
.endproc

; A CIO status in Y >= 128: BREAK stops the program, others are errors.
.proc IoError
        cpy     #ST_BREAK
        bne     err
        jmp     Stopped
err:    tya
        jmp     Error
.endproc

; --- memory moves -------------------------------------------------------------

; Opens MVLEN bytes at MVADR: everything from there to BMEMTOP moves up,
; and the pointers from page-zero address X up to BMEMTOP (and READ's
; DLINE when it lies above) grow by MVLEN. Error 2 when it would pass
; MEMTOP.
.proc Expand
        stx     TMP5
        clc
        lda     BMEMTOP
        adc     MVLEN
        sta     ZP3
        lda     BMEMTOP+1
        adc     MVLEN+1
        sta     ZP3+1
        bcs     nomem
        lda     ZP3
        cmp     MEMTOP
        lda     ZP3+1
        sbc     MEMTOP+1
        bcs     nomem
        sec
        lda     BMEMTOP
        sbc     MVADR
        sta     CNT
        lda     BMEMTOP+1
        sbc     MVADR+1
        sta     CNT+1
        lda     MVADR
        sta     ZP1
        lda     MVADR+1
        sta     ZP1+1
        clc
        lda     MVADR
        adc     MVLEN
        sta     ZP3
        lda     MVADR+1
        adc     MVLEN+1
        sta     ZP3+1
        jsr     MoveUp
        ; READ's pointer
        lda     DLINE
        cmp     MVADR
        lda     DLINE+1
        sbc     MVADR+1
        bcc     ptrs
        ldx     #DLINE
        jsr     addlen
ptrs:   ldx     TMP5
loop:   jsr     addlen
        inx
        inx
        cpx     #BMEMTOP+2
        bcc     loop
        rts
addlen: clc
        lda     0,x
        adc     MVLEN
        sta     0,x
        lda     1,x
        adc     MVLEN+1
        sta     1,x
        rts
nomem:  lda     #E_MEM
        jmp     Error
.endproc

; Removes MVLEN bytes at MVADR: what lies above moves down, the pointers
; from page-zero address X up to BMEMTOP shrink by MVLEN.
.proc Contract
        stx     TMP5
        clc
        lda     MVADR
        adc     MVLEN
        sta     ZP1
        lda     MVADR+1
        adc     MVLEN+1
        sta     ZP1+1
        sec
        lda     BMEMTOP
        sbc     ZP1
        sta     CNT
        lda     BMEMTOP+1
        sbc     ZP1+1
        sta     CNT+1
        lda     MVADR
        sta     ZP3
        lda     MVADR+1
        sta     ZP3+1
        jsr     MoveDown
        ldx     TMP5
loop:   sec
        lda     0,x
        sbc     MVLEN
        sta     0,x
        lda     1,x
        sbc     MVLEN+1
        sta     1,x
        inx
        inx
        cpx     #BMEMTOP+2
        bcc     loop
        rts
.endproc

; CNT bytes from (ZP1) to (ZP3) where ZP3 > ZP1, the top byte first.
; ZP1 and ZP3 are used up.
.proc MoveUp
        lda     CNT+1
        clc
        adc     ZP1+1
        sta     ZP1+1
        lda     CNT+1
        clc
        adc     ZP3+1
        sta     ZP3+1
        ldy     CNT
        beq     full
top:    dey
        lda     (ZP1),y
        sta     (ZP3),y
        tya
        bne     top
full:   ldx     CNT+1
        beq     done
page:   dec     ZP1+1
        dec     ZP3+1
        ldy     #0
bytes:  dey
        lda     (ZP1),y
        sta     (ZP3),y
        tya
        bne     bytes
        dex
        bne     page
done:   rts
.endproc

; CNT bytes from (ZP1) to (ZP3) where ZP3 < ZP1, the bottom byte first.
.proc MoveDown
        ldy     #0
        ldx     CNT+1
        beq     part
page:   lda     (ZP1),y
        sta     (ZP3),y
        iny
        bne     page
        inc     ZP1+1
        inc     ZP3+1
        dex
        bne     page
part:   ldx     CNT
        beq     done
bytes:  lda     (ZP1),y
        sta     (ZP3),y
        iny
        dex
        bne     bytes
done:   rts
.endproc

; --- the statement table --------------------------------------------------------

; The line numbered LINENO: C clear and ZP1 at it; or C set and ZP1 at
; the first line numbered higher (the immediate line at the latest).
.proc FindLine
        lda     STMTAB
        sta     ZP1
        lda     STMTAB+1
        sta     ZP1+1
.endproc
; The same, searching from the line at ZP1.
.proc FindLineFrom
loop:   ldy     #1
        lda     (ZP1),y
        cmp     LINENO+1
        bcc     next
        bne     higher
        dey
        lda     (ZP1),y
        cmp     LINENO
        bcc     next
        bne     higher
        clc
        rts
next:   ldy     #2
        lda     (ZP1),y
        clc
        adc     ZP1
        sta     ZP1
        bcc     loop
        inc     ZP1+1
        bne     loop
higher: sec
        rts
.endproc

; 1, for the functions of both banks.
FpOne:  .byte   $40, $01, $00, $00, $00, $00

; --- the far calls ---------------------------------------------------------

; Bank 0 reaching bank 1.
        FARCOLD Cold_FuncAtn, FuncAtn
        FARCOLD Cold_FuncCos, FuncCos
        FARCOLD Cold_FuncSin, FuncSin
        FARCOLD Cold_XBye, XBye
        FARCOLD Cold_XCload, XCload
        FARCOLD Cold_XClose, XClose
        FARCOLD Cold_XClr, XClr
        FARCOLD Cold_XCont, XCont
        FARCOLD Cold_XCsave, XCsave
        FARCOLD Cold_XDeg, XDeg
        FARCOLD Cold_XDos, XDos
        FARCOLD Cold_XEnd, XEnd
        FARCOLD Cold_XEnter, XEnter
        FARCOLD Cold_XGraphics, XGraphics
        FARCOLD Cold_XList, XList
        FARCOLD Cold_XLoad, XLoad
        FARCOLD Cold_XLprint, XLprint
        FARCOLD Cold_XNew, XNew
        FARCOLD Cold_XNote, XNote
        FARCOLD Cold_XOpen, XOpen
        FARCOLD Cold_XPoint, XPoint
        FARCOLD Cold_XRad, XRad
        FARCOLD Cold_XRestore, XRestore
        FARCOLD Cold_XRun, XRun
        FARCOLD Cold_XSave, XSave
        FARCOLD Cold_XStatus, XStatus
        FARCOLD Cold_XTrap, XTrap
        FARCOLD Cold_XXio, XXio

; Bank 1 reaching bank 0.
        FARHOT  Hot_Eval, Eval
        FARHOT  Hot_EvalByte, EvalByte
        FARHOT  Hot_EvalInt, EvalInt
        FARHOT  Hot_EvalLine, EvalLine
        FARHOT  Hot_FCompare, FCompare
        FARHOT  Hot_FR0ToInt, FR0ToInt
        FARHOT  Hot_FuncArg, FuncArg
        FARHOT  Hot_IntPart, IntPart
        FARHOT  Hot_IocbArg, IocbArg
        FARHOT  Hot_RunHere, RunHere
        FARHOT  Hot_StoreByte, StoreByte
        FARHOT  Hot_StoreInt, StoreInt
        FARHOT  Hot_XPrint_items, XPrint::items
