; Start, the editor loop (lines typed or ENTERed), errors, the statement
; table and the run loop (the output and memory moves that both banks use
; are in common.s).

STACKTOP = $FF
STACKMIN = $40                  ; below this an expression is too deep

.segment "COLD"
; Run address of the cartridge: a cold start (WARMST = 0) or a RESET with
; no program in memory starts empty; a RESET keeps the program.
.proc StartRun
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
        jmp     ReadyRun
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

.segment "COLD"
; READY, then lines from the keyboard (or from the ENTER file). A blank
; line comes before READY except on a fresh screen (TODO(verify)).
.proc ReadyRun
        ldx     #STACKTOP
        txs
        lda     #0
        sta     RUNFLG
        sta     IOCBX
        lda     ENTIOCB
        bne     MainLoopRun        ; ENTER goes on quietly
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
.proc MainLoopRun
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
        jmp     MainLoopRun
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
        jmp     Hot_RunHere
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
        jmp     ReadyRun
keyboard:
        cpy     #ST_BREAK
        bne     fail
        jmp     MainLoopRun
fail:   tya
        jmp     Error
ok:     lda     #EOL            ; a truncated line still ends
        sta     LBUFF+120
        rts
.endproc

ST_BREAK = 128
ST_EOF   = 136
ST_TRUNC = 137

.segment "HOT"
; Error A. With TRAP set (while a statement runs) the program goes on at
; the TRAP line, which is then cleared; otherwise "ERROR- n AT LINE m",
; the number after one blank, one more for a single digit ("ERROR-  9",
; "ERROR- 12", "ERROR- 136": TODO(verify) the machine's spacing).
.proc ErrorRun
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

.segment "COLD"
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

.segment "HOT"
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
        jmp     StoppedRun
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
end:    jmp     Cold_XEnd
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
.proc StoppedRun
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
