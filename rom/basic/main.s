; Start, the editor loop (lines typed or ENTERed), errors and messages,
; memory moves, the statement table and the run loop.

; BASIC's variables outside page zero ($0480-$04FF; programs leave it to
; BASIC).
TXTST   = $0480                 ; tokenizer: where the text after the line number starts
TDIM    = $0481                 ; tokenizer: non-zero inside DIM
PUTCH   = $0482                 ; PutChar: the character, X and Y
PUTX    = $0483
PUTY    = $0484
SUBB    = $0485                 ; substring: non-zero when the end was given
COLD    = $0486                 ; non-zero: the next READY is the first
PRSEP   = $0487                 ; PRINT: the last item was ; or ,
ONTYPE  = $0488                 ; ON: the GOTO or GOSUB token
FORVAR  = $0489                 ; FOR/NEXT: variable number
STKSAVE = $048A                 ; CONT: nothing; spare
INQ     = $048B                 ; INPUT: characters of the line used
CHRBUF  = $048C                 ; CHR$: the one-character string
SAVHDR  = $0490                 ; SAVE/LOAD: the 14-byte header
USRCNT  = $04A0                 ; USR: arguments counted
LSTEND  = $04A1                 ; LIST: the last line to list (2)
FPSAVE  = $04A8                 ; functions: a saved number (6)
FPSAVE2 = $04AE                 ; (6)

STACKTOP = $FF
STACKMIN = $40                  ; below this an expression is too deep

InitRts:
        rts

; Run address of the cartridge: a cold start (WARMST = 0) or a RESET with
; no program in memory starts empty; a RESET keeps the program.
.proc Start
        ldx     #STACKTOP
        txs
        cld
        lda     WARMST
        beq     cold
        lda     LOMEM+1
        bne     warm
cold:   jsr     DoNew
        lda     #0
        sta     DEGFLG
warm:   lda     #1              ; READY on the fresh screen's first row
        sta     COLD
        lda     #10
        sta     PTABW
        lda     #0
        sta     ENTIOCB
        sta     IO7FLG
        lda     #$80
        sta     TRAPLN+1
        jsr     SoundOff
        ; the run-time stack does not survive a RESET
        lda     RUNSTK
        sta     BMEMTOP
        lda     RUNSTK+1
        sta     BMEMTOP+1
        jmp     Ready
.endproc

; NEW: no program, no variables.
.proc DoNew
        lda     MEMLO
        sta     LOMEM
        lda     MEMLO+1
        sta     LOMEM+1
        inc     LOMEM+1         ; VNTP: 256 bytes above LOMEM
        ldx     #VNTP
ptrs:   lda     LOMEM
        sta     0,x
        lda     LOMEM+1
        sta     1,x
        inx
        inx
        cpx     #BMEMTOP+2
        bcc     ptrs
        dec     LOMEM+1
        ; the name table's $00, then the immediate line with no statements
        ldy     #0
        tya
        sta     (VNTP),y
        ldx     #VVTP
        jsr     AddOne
        ldy     #0
        tya
        sta     (STMTAB),y
        iny
        lda     #$80
        sta     (STMTAB),y
        iny
        lda     #3
        sta     (STMTAB),y
        lda     STMTAB
        sta     STMCUR
        lda     STMTAB+1
        sta     STMCUR+1
        ldx     #STARP
        lda     #3
        jsr     AddA
        lda     #$80
        sta     TRAPLN+1
        jmp     ClearVars
.endproc

; The pointers from page-zero address X up to BMEMTOP: +1, or +A.
AddOne: lda     #1
AddA:   sta     TMP5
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

; --- the editor loop -------------------------------------------------------

; READY, then lines from the keyboard (or from the ENTER file). A blank
; line comes before READY except on a fresh screen (TODO(verify)).
.proc Ready
        ldx     #STACKTOP
        txs
        lda     #0
        sta     RUNFLG
        sta     IOCBX
        lda     ENTIOCB
        bne     MainLoop        ; ENTER goes on quietly
        lda     COLD
        bne     first
        jsr     FreshLine
        lda     #EOL
        jsr     PutChar
first:  lda     #0
        sta     COLD
        ldx     #MsgReady-Messages
        jsr     PrintMsg
        lda     #EOL
        jsr     PutChar
.endproc
.proc MainLoop
        ldx     #STACKTOP
        txs
        lda     #0
        sta     RUNFLG
        sta     IOCBX
        sta     PCOL
        jsr     ReadLine
        jsr     Tokenize
        ldy     #1
        lda     (LOMEM),y
        bmi     immediate
        jsr     InsertLine
        jmp     MainLoop
immediate:
        jsr     InsertLine
        ; the immediate line is the last one: STARP - its length
        ldy     #2
        lda     (LOMEM),y
        sta     TMP1
        sec
        lda     STARP
        sbc     TMP1
        sta     STMCUR
        lda     STARP+1
        sbc     #0
        sta     STMCUR+1
        jmp     RunHere
.endproc

; A line into LBUFF from IOCB ENTIOCB, ended by EOL. The end of an ENTER
; file closes it and goes back to the keyboard.
.proc ReadLine
        ldx     ENTIOCB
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
        cpx     #0
        beq     keyboard
        cpy     #ST_EOF
        bne     fail
        jsr     Close7
        jmp     Ready
keyboard:
        cpy     #ST_BREAK
        bne     fail
        jmp     MainLoop
fail:   tya
        jmp     Error
ok:     lda     #EOL            ; a truncated line still ends
        sta     LBUFF+120
        rts
.endproc

ST_BREAK = 128
ST_EOF   = 136
ST_TRUNC = 137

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

; Error A. With TRAP set (while a statement runs) the program goes on at
; the TRAP line, which is then cleared; otherwise "ERROR- n AT LINE m",
; the number after one blank, one more for a single digit ("ERROR-  9",
; "ERROR- 12", "ERROR- 136": TODO(verify) the machine's spacing).
.proc Error
        sta     ERRSAVE
        ldx     #STACKTOP
        txs
        cld
        lda     RUNFLG
        beq     report
        jsr     SetStopLn
        lda     TRAPLN+1
        bmi     report
        sta     LINENO+1
        lda     TRAPLN
        sta     LINENO
        lda     #$80
        sta     TRAPLN+1
        jsr     FindLine
        bcs     noline
        jmp     GoLine
noline: lda     #E_LINE
        sta     ERRSAVE
report: jsr     Close7
        lda     #0
        sta     IOCBX
        jsr     FreshLine
        ldx     #MsgError-Messages
        jsr     PrintMsg
        lda     #' '
        jsr     PutChar
        lda     ERRSAVE
        cmp     #10
        bcs     num
        lda     #' '
        jsr     PutChar
num:    lda     ERRSAVE
        ldx     #0
        jsr     PrintInt
        jsr     AtLine
        jmp     Ready
.endproc

; " AT LINE n" and EOL, the line being STOPLN, when a program line (not
; the immediate line) was running.
.proc AtLine
        lda     RUNFLG
        beq     eol
        ldy     #1
        lda     (STMCUR),y
        bmi     eol
        ldx     #MsgAtLine-Messages
        jsr     PrintMsg
        lda     STOPLN
        ldx     STOPLN+1
        jsr     PrintInt
eol:    lda     #EOL
        jmp     PutChar
.endproc

; STOPLN = the number of the line running.
.proc SetStopLn
        ldy     #0
        lda     (STMCUR),y
        sta     STOPLN
        iny
        lda     (STMCUR),y
        sta     STOPLN+1
        rts
.endproc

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

; The tokenized line at LOMEM into the statement table, replacing a line
; of the same number; a number alone deletes the line. The immediate line
; (32768) is always kept, even empty.
.proc InsertLine
        ldy     #0
        lda     (LOMEM),y
        sta     LINENO
        iny
        lda     (LOMEM),y
        sta     LINENO+1
        bmi     keep_data
        lda     STMTAB          ; a program line: READ starts over
        sta     DLINE
        lda     STMTAB+1
        sta     DLINE+1
        lda     #0
        sta     DOFF
keep_data:
        jsr     FindLine
        lda     ZP1
        sta     MVADR
        lda     ZP1+1
        sta     MVADR+1
        bcs     noold
        ldy     #2
        lda     (ZP1),y
        sta     MVLEN
        lda     #0
        sta     MVLEN+1
        ldx     #STARP
        jsr     Contract
noold:  ldy     #2
        lda     (LOMEM),y
        cmp     #4
        bcs     store
        bit     LINENO+1
        bmi     store
        rts
store:  sta     MVLEN
        lda     #0
        sta     MVLEN+1
        ldx     #STARP
        jsr     Expand
        ldy     #0
copy:   lda     (LOMEM),y
        sta     (MVADR),y
        iny
        cpy     MVLEN
        bne     copy
        rts
.endproc

; --- running -----------------------------------------------------------------

; Runs the line at STMCUR from its first statement.
.proc RunHere
        lda     #3
        sta     NXTSTM
        lda     #1
        sta     RUNFLG
        jmp     NextStmt
.endproc

; GOTO's end: the line at ZP1 from its first statement.
.proc GoLine
        lda     ZP1
        sta     STMCUR
        lda     ZP1+1
        sta     STMCUR+1
        jmp     RunHere
.endproc

; The run loop: each statement's routine returns here; one that moves
; elsewhere sets STMCUR and NXTSTM.
.proc NextStmt
        lda     BRKKEY
        beq     stopkey
        ldy     #2
        lda     (STMCUR),y
        cmp     NXTSTM
        beq     NextLine
        bcc     NextLine
        ldy     NXTSTM
        lda     (STMCUR),y
        sta     NXTSTM
        iny
        lda     (STMCUR),y
        iny
        sty     TIX
        jsr     ExecStmt
        jmp     NextStmt
stopkey:    lda     #$FF
        sta     BRKKEY
        jmp     Stopped
.endproc

.proc NextLine
        ldy     #1
        lda     (STMCUR),y
        bmi     done            ; the immediate line has run
        ldy     #2
        lda     (STMCUR),y
        clc
        adc     STMCUR
        sta     STMCUR
        bcc     :+
        inc     STMCUR+1
:       ldy     #1
        lda     (STMCUR),y
        bmi     end             ; the program ran into the immediate line
        lda     #3
        sta     NXTSTM
        jmp     NextStmt
done:   jmp     Ready
end:    jmp     XEnd
.endproc

.proc ExecStmt
        asl     a
        tax
        lda     StmtExec+1,x
        pha
        lda     StmtExec,x
        pha
        rts
.endproc

; BREAK or STOP: "STOPPED AT LINE n"; CONT goes on with the next line.
.proc Stopped
        ldx     #STACKTOP
        txs
        jsr     SetStopLn
        jsr     Close7
        lda     #0
        sta     IOCBX
        jsr     FreshLine
        ldx     #MsgStopped-Messages
        jsr     PrintMsg
        jsr     AtLine
        jmp     Ready
.endproc
