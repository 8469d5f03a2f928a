; I/O statements through CIO, graphics through S: on IOCB 6, SOUND, and
; LIST, ENTER, SAVE, LOAD through IOCB 7.

.segment "COLD"
; A string expression at TIX as a file name in LBUFF (EOL after it);
; ZP1 = LBUFF.
.proc EvalName
        jsr     Hot_Eval
        ldy     SLEN+1
        bne     long
        ldy     SLEN
        cpy     #100
        bcc     copy
long:   ldy     #100
copy:   lda     #EOL
        sta     LBUFF,y
        tya
        beq     done
:       dey
        lda     (SADR),y
        sta     LBUFF,y
        tya
        bne     :-
done:   lda     #<LBUFF
        sta     ZP1
        lda     #>LBUFF
        sta     ZP1+1
        rts
.endproc

; OPEN on IOCB X, mode A (ICAX1), ICAX2 0, the name at ZP1.
.proc OpenName
        sta     ICAX1,x
        lda     #0
        sta     ICAX2,x
        ; fall into OpenAux
.endproc
.proc OpenAux
        lda     ZP1
        sta     ICBAL,x
        lda     ZP1+1
        sta     ICBAH,x
        lda     #CMD_OPEN
        jmp     Cio
.endproc

; IOCB 7 opened by BASIC itself, mode A, the name at ZP1: closed first,
; closed again by any error.
.proc Open7
        pha
        jsr     Close7Now
        lda     #1
        sta     IO7FLG
        pla
        ldx     #$70
        jmp     OpenName
.endproc
.proc Close7Now
        lda     #1
        sta     IO7FLG
        jmp     Close7
.endproc

; Every IOCB 1-7 closed.
.proc CloseAll
        ldx     #$70
loop:   lda     #CMD_CLOSE
        sta     ICCOM,x
        jsr     CIOV
        txa
        sec
        sbc     #$10
        tax
        bne     loop
        stx     IO7FLG
        stx     ENTIOCB
        rts
.endproc

.proc SoundOff
        lda     #0
        ldx     #7
loop:   sta     AUDF1,x
        dex
        bpl     loop
        sta     AUDCTL
        rts
.endproc

.segment "HOT"
; The variable at TIX set to INT1 (16 bits).
.proc StoreInt
        lda     INT1
        pha
        lda     INT1+1
        pha
        NEXTTOK
        and     #$7F
        jsr     VarAddr
        ldy     #0
        lda     (VARP),y
        and     #$40
        beq     :+
        jsr     ArrElem
:       pla
        sta     FR0+1
        pla
        sta     FR0
        jsr     IFP
        jmp     StoreFR0
.endproc

; The variable at TIX set to A.
.proc StoreByte
        sta     INT1
        lda     #0
        sta     INT1+1
        jmp     StoreInt
.endproc

.segment "COLD"
; '#n' and its comma; X = IOX = n x 16.
.proc XList
        lda     #0
        sta     IOCBX
        sta     LINENO
        sta     LINENO+1
        lda     #$FF
        sta     LSTEND
        lda     #$7F
        sta     LSTEND+1
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_EOL
        beq     list
        cmp     #O_COLON
        beq     list
        jsr     Hot_Eval
        bit     VTYPE
        bpl     from
        jsr     CopyName
        lda     #8
        jsr     Open7
        lda     #$70
        sta     IOCBX
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_COMMA
        bne     list
        inc     TIX
        jsr     Hot_Eval
from:   jsr     Hot_FR0ToInt
        txa
        bmi     big
        lda     INT1
        sta     LINENO
        sta     LSTEND
        stx     LINENO+1
        stx     LSTEND+1
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_COMMA
        bne     list
        inc     TIX
        lda     LINENO          ; EvalLine overwrites it
        pha
        lda     LINENO+1
        pha
        jsr     Hot_EvalLine
        lda     LINENO
        sta     LSTEND
        lda     LINENO+1
        sta     LSTEND+1
        pla
        sta     LINENO+1
        pla
        sta     LINENO
list:   jsr     FindLine
        lda     ZP1
        sta     ZP3
        lda     ZP1+1
        sta     ZP3+1
line:   ldy     #1
        lda     (ZP3),y
        bmi     done
        cmp     LSTEND+1
        bcc     show
        bne     done
        dey
        lda     (ZP3),y
        cmp     LSTEND
        beq     show
        bcs     done
show:   lda     BRKKEY
        beq     stopkey
        jsr     ListLine
        ldy     #2
        lda     (ZP3),y
        clc
        adc     ZP3
        sta     ZP3
        bcc     line
        inc     ZP3+1
        bne     line
done:   jsr     Close7
        lda     #0
        sta     IOCBX
        rts
stopkey:    lda     #$FF
        sta     BRKKEY
        jmp     Stopped
big:    lda     #E_32767
        jmp     Error
.endproc

; The string value SADR/SLEN as a file name in LBUFF; ZP1 = LBUFF.
.proc CopyName
        lda     TIX             ; EvalName without evaluating again
        pha
        ldy     SLEN+1
        bne     long
        ldy     SLEN
        cpy     #100
        bcc     copy
long:   ldy     #100
copy:   lda     #EOL
        sta     LBUFF,y
        tya
        beq     done
:       dey
        lda     (SADR),y
        sta     LBUFF,y
        tya
        bne     :-
done:   lda     #<LBUFF
        sta     ZP1
        lda     #>LBUFF
        sta     ZP1+1
        pla
        sta     TIX
        rts
.endproc

.segment "HOT"
; ENTER file: its lines as if typed; the file's end closes it.
.proc IocbArg
        inc     TIX             ; '#'
        jsr     HashIocb
        ldx     IOX
        rts
.endproc

.segment "COLD"
; OPEN #n, aux1, aux2, name
.proc XOpen
        jsr     Hot_IocbArg
        jsr     Hot_EvalByte
        pha
        inc     TIX
        jsr     Hot_EvalByte
        pha
        inc     TIX
        jsr     EvalName
        ldx     IOX
        pla
        sta     ICAX2,x
        pla
        sta     ICAX1,x
        jmp     OpenAux
.endproc

.proc XClose
        jsr     Hot_IocbArg
        lda     #CMD_CLOSE
        jmp     Cio
.endproc

.segment "HOT"
; GET #n, v: one byte.
.proc XGet
        jsr     IocbArg
        jsr     GetByte
        jmp     StoreByte
.endproc

; One byte from IOCB X into A.
.proc GetByte
        lda     #0
        sta     ICBLL,x
        sta     ICBLH,x
        lda     #CMD_GETCHR
        jmp     Cio
.endproc

; PUT #n, e: one byte.
.proc XPut
        jsr     IocbArg
        jsr     EvalByte
        ldx     IOX
        jmp     PutByte
.endproc

; A to IOCB X.
.proc PutByte
        pha
        lda     #0
        sta     ICBLL,x
        sta     ICBLH,x
        pla
        sta     PUTCH
        lda     #CMD_PUTCHR
        sta     ICCOM,x
        lda     PUTCH
        jsr     CIOV
        bmi     err
        rts
err:    jmp     IoError
.endproc

.segment "COLD"
; STATUS #n, v: the status code into v (no error).
.proc XStatus
        jsr     Hot_IocbArg
        lda     #CMD_STATUS
        sta     ICCOM,x
        jsr     CIOV
        tya
        jmp     Hot_StoreByte
.endproc

; NOTE #n, sector, byte (XIO 38: ICAX3/4 and ICAX5).
.proc XNote
        jsr     Hot_IocbArg
        lda     #$26
        jsr     Cio
        lda     ICAX3,x
        sta     INT1
        lda     ICAX4,x
        sta     INT1+1
        lda     ICAX5,x
        pha
        jsr     Hot_StoreInt
        inc     TIX             ; ','
        pla
        jmp     Hot_StoreByte
.endproc

; POINT #n, sector, byte (XIO 37).
.proc XPoint
        jsr     Hot_IocbArg
        jsr     Hot_EvalInt
        lda     INT1
        pha
        lda     INT1+1
        pha
        inc     TIX
        jsr     Hot_EvalByte
        ldx     IOX
        sta     ICAX5,x
        pla
        sta     ICAX4,x
        pla
        sta     ICAX3,x
        lda     #$25
        jmp     Cio
.endproc

; XIO command, #n, aux1, aux2, name. A channel already open keeps its
; ICAX1 (its direction: FILL on the screen is followed by more PLOTs);
; TODO(verify) whether the machine's BASIC stores aux1 there too.
.proc XXio
        jsr     Hot_EvalByte
        pha
        inc     TIX             ; ','
        jsr     Hot_IocbArg
        jsr     Hot_EvalByte
        pha
        inc     TIX
        jsr     Hot_EvalByte
        pha
        inc     TIX
        jsr     EvalName
        ldx     IOX
        pla
        sta     ICAX2,x
        pla
        ldy     ICHID,x
        iny
        bne     open            ; open ($FF + 1 = 0 when free)
        sta     ICAX1,x
open:   lda     ZP1
        sta     ICBAL,x
        lda     ZP1+1
        sta     ICBAH,x
        pla
        jmp     Cio
.endproc

; --- graphics -------------------------------------------------------------------

; GRAPHICS n: S: on IOCB 6 in mode n & 15, with a text window unless n has
; 16, cleared unless n has 32.
.proc XGraphics
        jsr     Hot_EvalByte
        pha
        ldx     #$60
        lda     #CMD_CLOSE
        sta     ICCOM,x
        jsr     CIOV
        lda     BMEMTOP         ; the screen must stay above the program
        sta     APPMHI
        lda     BMEMTOP+1
        sta     APPMHI+1
        pla
        pha
        and     #$0F
        sta     ICAX2,x
        pla
        and     #$30
        eor     #$10
        ora     #$0C
        sta     ICAX1,x
        lda     #<ScreenName
        sta     ZP1
        lda     #>ScreenName
        sta     ZP1+1
        jmp     OpenAux
.endproc

ScreenName:
        .byte   "S:", EOL

.segment "HOT"
.proc XColor
        jsr     EvalByte
        sta     COLOR
        rts
.endproc

; POSITION x, y: the cursor of the screen.
.proc XPosition
        jsr     EvalInt
        lda     INT1
        pha
        lda     INT1+1
        pha
        inc     TIX
        jsr     EvalByte
        sta     ROWCRS
        pla
        sta     COLCRS+1
        pla
        sta     COLCRS
        rts
.endproc

; PLOT x, y: a point of colour COLOR.
.proc XPlot
        jsr     XPosition
        ldx     #$60
        lda     COLOR
        jmp     PutByte
.endproc

; DRAWTO x, y: a line from the last point (XIO 17).
.proc XDrawto
        jsr     XPosition
        lda     COLOR
        sta     ATACHR
        ldx     #$60
        lda     #$11
        jmp     Cio
.endproc

; LOCATE x, y, v: the point's colour (or character) into v.
.proc XLocate
        jsr     XPosition
        inc     TIX
        ldx     #$60
        jsr     GetByte
        jmp     StoreByte
.endproc

; SETCOLOR register, hue, luminance: COLOR0-4 = hue x 16 + luminance.
.proc XSetcolor
        jsr     EvalByte
        cmp     #5
        bcs     bad
        pha
        inc     TIX
        jsr     EvalByte
        cmp     #16
        bcs     bad
        asl     a
        asl     a
        asl     a
        asl     a
        pha
        inc     TIX
        jsr     EvalByte
        cmp     #16
        bcs     bad
        sta     TMP1
        pla
        ora     TMP1
        tay
        pla
        tax
        tya
        sta     COLOR0,x
        rts
bad:    lda     #E_VALUE
        jmp     ErrorRun
.endproc

; SOUND voice, pitch, distortion, volume: AUDF and AUDC of the voice.
.proc XSound
        jsr     EvalByte
        cmp     #4
        bcs     bad
        asl     a
        pha
        inc     TIX
        jsr     EvalByte
        pha
        inc     TIX
        jsr     EvalByte
        cmp     #16
        bcs     bad
        asl     a
        asl     a
        asl     a
        asl     a
        pha
        inc     TIX
        jsr     EvalByte
        cmp     #16
        bcs     bad
        sta     TMP1
        pla
        ora     TMP1
        sta     TMP2
        pla
        sta     TMP3
        pla
        tax
        lda     TMP3
        sta     AUDF1,x
        lda     TMP2
        sta     AUDC1,x
        lda     #0
        sta     AUDCTL
        lda     #3
        sta     SKCTL
        rts
bad:    lda     #E_VALUE
        jmp     ErrorRun
.endproc

; --- LIST, ENTER, SAVE, LOAD, LPRINT, CSAVE, CLOAD ----------------------------

.segment "COLD"
; LIST [file,] [from[, to]]
.proc XEnter
        jsr     EvalName
        lda     #4
        jsr     Open7
        lda     #$70
        sta     ENTIOCB
        jmp     MainLoopRun
.endproc

; SAVE file: the 14-byte header (the seven pointers LOMEM ... STARP less
; LOMEM), then the memory from VNTP up to STARP.
.proc XSave
        jsr     EvalName
        lda     #0
.endproc
; SAVE to the name at ZP1 on IOCB 7, opened with ICAX2 = A.
.proc SaveNamed
        pha
        lda     #8
        jsr     Open7
        pla
        sta     ICAX2+$70
        ldx     #0
hdr:    sec
        lda     LOMEM,x
        sbc     LOMEM
        sta     SAVHDR,x
        lda     LOMEM+1,x
        sbc     LOMEM+1
        sta     SAVHDR+1,x
        inx
        inx
        cpx     #14
        bcc     hdr
        lda     #<SAVHDR
        sta     ZP1
        lda     #>SAVHDR
        sta     ZP1+1
        lda     #14
        sta     CNT
        lda     #0
        sta     CNT+1
        lda     #CMD_PUTCHR
        jsr     Block7
        lda     VNTP
        sta     ZP1
        lda     VNTP+1
        sta     ZP1+1
        sec
        lda     STARP
        sbc     VNTP
        sta     CNT
        lda     STARP+1
        sbc     VNTP+1
        sta     CNT+1
        lda     #CMD_PUTCHR
        jsr     Block7
        jmp     Close7
.endproc

; CNT bytes at ZP1 through IOCB 7 with command A; error when not all moved.
.proc Block7
        ldx     #$70
        pha
        lda     ZP1
        sta     ICBAL,x
        lda     ZP1+1
        sta     ICBAH,x
        lda     CNT
        sta     ICBLL,x
        lda     CNT+1
        sta     ICBLH,x
        pla
        jsr     Cio
        lda     ICBLL,x
        cmp     CNT
        bne     short
        lda     ICBLH,x
        cmp     CNT+1
        bne     short
        rts
short:  lda     #E_LOADERR
        jmp     Error
.endproc

.proc XLoad
        jsr     LoadFile
        jmp     ReadyRun
.endproc

; LOAD file: a SAVE file replaces the program (error 21 when the file is
; not one, 19 when it does not fit); its variables are cleared.
.proc LoadFile
        jsr     EvalName
.endproc
; LOAD from the name at ZP1.
.proc LoadNamed
        lda     #4
        jsr     Open7
        lda     #<SAVHDR
        sta     ZP1
        lda     #>SAVHDR
        sta     ZP1+1
        lda     #14
        sta     CNT
        lda     #0
        sta     CNT+1
        jsr     GetBlock
        ; offsets from the first word (0; files with absolute addresses
        ; are taken relative to their own LOMEM)
        ldx     #12
rel:    sec
        lda     SAVHDR,x
        sbc     SAVHDR
        sta     SAVHDR,x
        lda     SAVHDR+1,x
        sbc     SAVHDR+1
        sta     SAVHDR+1,x
        dex
        dex
        bpl     rel
        ; the name table at +$100, the pointers in order
        lda     SAVHDR+2
        beq     @near14
        jmp     bad
@near14:
        lda     SAVHDR+3
        cmp     #1
        beq     @near13
        jmp     bad
@near13:
        ldx     #2
order:  lda     SAVHDR+2,x
        cmp     SAVHDR,x
        lda     SAVHDR+3,x
        sbc     SAVHDR+1,x
        bcc     bad
        inx
        inx
        cpx     #12
        bcc     order
        ; room: LOMEM + STARP offset + 256 below MEMTOP
        clc
        lda     LOMEM
        adc     SAVHDR+12
        sta     ZP3
        lda     LOMEM+1
        adc     SAVHDR+13
        sta     ZP3+1
        bcs     big
        inc     ZP3+1
        beq     big
        lda     ZP3
        cmp     MEMTOP
        lda     ZP3+1
        sbc     MEMTOP+1
        bcs     big
        ; the tables
        ldx     #2
set:    clc
        lda     LOMEM
        adc     SAVHDR,x
        sta     LOMEM,x
        lda     LOMEM+1
        adc     SAVHDR+1,x
        sta     LOMEM+1,x
        inx
        inx
        cpx     #14
        bcc     set
        lda     STARP
        sta     RUNSTK
        sta     BMEMTOP
        lda     STARP+1
        sta     RUNSTK+1
        sta     BMEMTOP+1
        lda     VNTP
        sta     ZP1
        lda     VNTP+1
        sta     ZP1+1
        sec
        lda     STARP
        sbc     VNTP
        sta     CNT
        lda     STARP+1
        sbc     VNTP+1
        sta     CNT+1
        jsr     GetBlock
        jsr     Close7
        jsr     CheckTable
        bcs     badnew
        jmp     ClearVars
big:    jsr     Close7
        lda     #E_LOADBIG
        jmp     Error
badnew: jsr     DoNew
bad:    jsr     Close7
        lda     #E_LOADERR
        jmp     Error
.endproc

; CNT bytes from IOCB 7 to ZP1; a short or failed read is error 21 and
; leaves no program.
.proc GetBlock
        ldx     #$70
        lda     ZP1
        sta     ICBAL,x
        lda     ZP1+1
        sta     ICBAH,x
        lda     CNT
        sta     ICBLL,x
        lda     CNT+1
        sta     ICBLH,x
        lda     #CMD_GETCHR
        sta     ICCOM,x
        jsr     CIOV
        bmi     bad
        lda     ICBLL,x
        cmp     CNT
        bne     bad
        lda     ICBLH,x
        cmp     CNT+1
        bne     bad
        rts
bad:    jsr     DoNew
        jsr     Close7
        lda     #E_LOADERR
        jmp     Error
.endproc

; C clear when the statement table holds lines of at least 3 bytes up to
; the immediate line, which ends exactly at STARP, and the name table
; ends with its $00.
.proc CheckTable
        ldy     #0
        lda     (VNTD),y
        bne     bad
        lda     STMTAB
        sta     ZP1
        lda     STMTAB+1
        sta     ZP1+1
loop:   lda     ZP1
        cmp     STARP
        lda     ZP1+1
        sbc     STARP+1
        bcs     bad
        ldy     #2
        lda     (ZP1),y
        cmp     #3
        bcc     bad
        clc
        adc     ZP1
        sta     ZP3
        lda     ZP1+1
        adc     #0
        sta     ZP3+1
        ldy     #1
        lda     (ZP1),y
        bmi     last
        lda     ZP3
        sta     ZP1
        lda     ZP3+1
        sta     ZP1+1
        jmp     loop
last:   lda     ZP3
        cmp     STARP
        bne     bad
        lda     ZP3+1
        cmp     STARP+1
        bne     bad
        lda     ZP1
        sta     STMCUR
        lda     ZP1+1
        sta     STMCUR+1
        clc
        rts
bad:    sec
        rts
.endproc

; LPRINT: PRINT to the printer (P:).
.proc XLprint
        lda     #<PrinterName
        sta     ZP1
        lda     #>PrinterName
        sta     ZP1+1
        lda     #8
        jsr     Open7
        lda     #$70
        sta     IOCBX
        jsr     Hot_XPrint_items
        jmp     Close7
.endproc

; CSAVE and CLOAD: SAVE and LOAD through C:, CSAVE with the short gaps
; between records (ICAX2 bit 7).
.proc XCsave
        jsr     CassetteZp1
        lda     #$80
        jmp     SaveNamed
.endproc
.proc XCload
        jsr     CassetteZp1
        jsr     LoadNamed
        jmp     ReadyRun
.endproc
.proc CassetteZp1
        lda     #<CassetteName
        sta     ZP1
        lda     #>CassetteName
        sta     ZP1+1
        rts
.endproc

PrinterName:
        .byte   "P:", EOL
CassetteName:
        .byte   "C:", EOL

