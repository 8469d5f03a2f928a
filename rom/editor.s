; E: screen editor on the text screen (graphics 0, 40 x 24) or in the
; 4-row text window under a graphics mode (screen.s sets both up and swaps
; the variables).
;
; Screen bytes are internal codes; ATASCII $00-$1F <-> $40-$5F,
; $20-$5F <-> $00-$3F, $60-$7F unchanged, bit 7 (inverse) kept.
;
; The cursor is the cell at OLDADR shown inverted unless CRSINH is set;
; OLDCHR holds the true screen byte. Every operation first puts OLDCHR back
; (cc65's conio does the same before it moves the cursor itself) and shows
; the cursor again at the end.
;
; Logical lines: up to three screen rows form one logical line; LOGMAP has
; one bit per row (bit 7 of LOGMAP = row 0), 1 = a logical line starts here.
; Output wraps from RMARGN to LMARGN of the next row and extends the line;
; scrolling removes the whole top logical line.

SCREEN_ROWS  = 24               ; rows of the full text screen
SCREEN_COLS  = 40

.segment "CODE"

EditorInit:
ScreenInit:
        rts

EditorClose:
EditorStatus:
        ldy     #ST_OK
        rts

; --- OPEN ------------------------------------------------------------------

; E: OPEN: text screen, cleared (unless ICAX1 bit 5), cursor home, margins
; and tab stops reset.
.proc EditorOpen
        lda     #0
        jsr     ScreenSetup     ; screen.s: graphics 0, cleared
        bcs     fail
        lda     #2
        sta     LMARGN
        lda     #39
        sta     RMARGN
        lda     #$01
        ldx     #14
tabs:   sta     TABMAP,x
        dex
        bpl     tabs
        jsr     HomeCursor
        jsr     CursorOn
        ldy     #ST_OK
fail:   rts
.endproc

; Blank text screen (BOTSCR rows), every row its own logical line, no
; pending input.
.proc ClearScreen
        ldx     EDBOT
loop:   jsr     BlankRow
        dex
        bpl     loop
        lda     #$FF
        sta     LOGMAP
        sta     LOGMAP+1
        sta     LOGMAP+2
        sta     INROW
        lda     #0
        sta     OLDADR+1
        sta     CRSDRWN
        rts
.endproc

.proc HomeCursor
        lda     #0
        sta     ROWCRS
        sta     COLCRS+1
        lda     LMARGN
        sta     COLCRS
        rts
.endproc

; --- cursor ------------------------------------------------------------------

; Puts the true byte back under the cursor (once: CRSDRWN says whether
; the cell at OLDADR still shows the cursor).
.proc CursorOff
        lda     CRSDRWN
        beq     none
        lda     #0
        sta     CRSDRWN
        lda     OLDADR+1
        beq     none
        ldy     #0
        lda     OLDCHR
        sta     (OLDADR),y
none:   rts
.endproc

; Shows the cursor at ROWCRS/COLCRS (if they lie on the screen), taking
; it away from its old cell first.
.proc CursorOn
        jsr     CursorOff
        jsr     CursorInRange
        bcs     none
        ldx     ROWCRS
        ldy     COLCRS
        jsr     CellAddress
        lda     EDPTR
        sta     OLDADR
        lda     EDPTR+1
        sta     OLDADR+1
        ldy     #0
        lda     (OLDADR),y
        sta     OLDCHR
        ldx     #$FF
        stx     CRSDRWN
        ldx     CRSINH
        bne     done
        eor     #$80
        sta     (OLDADR),y
done:   rts
none:   lda     #0
        sta     OLDADR+1
        rts
.endproc

; C set when ROWCRS/COLCRS lie outside the screen.
.proc CursorInRange
        lda     ROWCRS
        cmp     BOTSCR
        bcs     out
        cmp     #SCREEN_ROWS
        bcs     out
        lda     COLCRS+1
        bne     bad
        lda     COLCRS
        cmp     #SCREEN_COLS
        rts
bad:    sec
out:    rts
.endproc

; EDPTR = address of the cell at row X, column Y. X, Y kept.
.proc CellAddress
        tya
        clc
        adc     RowOffsetLo,x
        sta     EDPTR
        lda     RowOffsetHi,x
        adc     #0
        sta     EDPTR+1
        lda     EDPTR
        clc
        adc     SAVMSC
        sta     EDPTR
        lda     EDPTR+1
        adc     SAVMSC+1
        sta     EDPTR+1
        rts
.endproc

RowOffsetLo:
        .repeat SCREEN_ROWS, r
        .byte   <(r * SCREEN_COLS)
        .endrepeat
RowOffsetHi:
        .repeat SCREEN_ROWS, r
        .byte   >(r * SCREEN_COLS)
        .endrepeat
BitMask:
        .byte   $80, $40, $20, $10, $08, $04, $02, $01

; --- logical lines -------------------------------------------------------------

; Z clear when a logical line starts on row X. X kept.
.proc IsLineStart
        txa
        and     #7
        tay
        txa
        lsr     a
        lsr     a
        lsr     a
        sty     EDTMP
        tay
        lda     LOGMAP,y
        ldy     EDTMP
        and     BitMask,y
        rts
.endproc

; Marks row X as a logical line start (C set) or a continuation (C clear).
.proc SetLineBit
        php
        txa
        and     #7
        tay
        lda     BitMask,y
        sta     EDTMP
        txa
        lsr     a
        lsr     a
        lsr     a
        tay
        plp
        bcc     clear
        lda     LOGMAP,y
        ora     EDTMP
        sta     LOGMAP,y
        rts
clear:  lda     EDTMP
        eor     #$FF
        and     LOGMAP,y
        sta     LOGMAP,y
        rts
.endproc

; X = first row of the logical line that contains row X.
.proc LineStartRow
loop:   cpx     #0
        beq     done
        jsr     IsLineStart
        bne     done
        dex
        bne     loop
done:   rts
.endproc

; X = last row of the logical line that contains row X.
.proc LineEndRow
loop:   inx
        cpx     BOTSCR
        bcs     back
        jsr     IsLineStart
        beq     loop
back:   dex
        rts
.endproc

; Copies row EDROW+1 (source) into EDROW... generic: row X <- row Y.
.proc CopyRow
        stx     EDTMP2
        sty     EDTMP3
        jsr     RowAddress      ; EDPTR = row X
        lda     EDPTR
        sta     EDPTR2
        lda     EDPTR+1
        sta     EDPTR2+1
        ldx     EDTMP3
        jsr     RowAddress      ; EDPTR = row Y
        ldy     #SCREEN_COLS-1
loop:   lda     (EDPTR),y
        sta     (EDPTR2),y
        dey
        bpl     loop
        ldx     EDTMP2
        ldy     EDTMP3
        rts
.endproc

; Blanks row X. X kept.
.proc BlankRow
        jsr     RowAddress
        ldy     #SCREEN_COLS-1
        lda     #0
loop:   sta     (EDPTR),y
        dey
        bpl     loop
        rts
.endproc

; EDPTR = first byte of row X.
.proc RowAddress
        ldy     #0
        jmp     CellAddress
.endproc

; Removes row X: rows below move up, a blank logical line comes in at the
; bottom. The cursor row and the input start row move with the text.
.proc DeleteRow
        stx     EDROW
loop:   cpx     EDBOT
        bcs     last
        inx
        txa
        tay
        dex
        jsr     CopyRow         ; row X <- row X+1
        inx
        jsr     IsLineStart     ; bit of the row below moves up
        php
        dex
        plp
        clc
        beq     cont
        sec
cont:   jsr     SetLineBit
        inx
        bne     loop
last:   jsr     BlankRow
        ldx     EDBOT
        sec
        jsr     SetLineBit
        ; rows below the removed one moved up by one
        lda     ROWCRS
        cmp     EDROW
        beq     rowdone
        bcc     rowdone
        dec     ROWCRS
rowdone:
        lda     INROW
        cmp     #$FF
        beq     indone
        cmp     EDROW
        bcc     indone
        bne     inup
        lda     #$FF            ; the input start itself went away
        sta     INROW
        bne     indone
inup:   dec     INROW
indone: rts
.endproc

; Inserts a blank row at row X (rows X..22 move down, row 23 is lost); the
; new row starts a logical line when C is set, else continues the one above.
.proc InsertRow
        php
        stx     EDROW
        ldx     EDBOT
loop:   cpx     EDROW
        beq     blank
        txa
        tay
        dey
        jsr     CopyRow         ; row X <- row X-1
        dex
        jsr     IsLineStart
        php
        inx
        plp
        clc
        beq     cont
        sec
cont:   jsr     SetLineBit
        dex
        jmp     loop
blank:  jsr     BlankRow
        ldx     EDROW
        plp
        jsr     SetLineBit
        ; text below the new row moved down
        lda     INROW
        cmp     #$FF
        beq     indone
        cmp     EDROW
        bcc     indone
        inc     INROW
        lda     INROW
        cmp     BOTSCR
        bcc     indone
        lda     #$FF
        sta     INROW
indone: rts
.endproc

; Scrolls the whole top logical line off the screen.
.proc ScrollUp
loop:   ldx     #0
        jsr     DeleteRow       ; moves the cursor row up with the text
        ldx     #0
        jsr     IsLineStart
        beq     loop
        rts
.endproc

; Z set when row X is blank. X kept.
.proc RowBlank
        stx     EDTMP2
        jsr     RowAddress
        ldx     EDTMP2
        ldy     #SCREEN_COLS-1
loop:   lda     (EDPTR),y
        bne     done
        dey
        bpl     loop
        lda     #0
done:   rts
.endproc

; Cursor to LMARGN of the next row, extending the logical line (up to three
; rows), inserting a row when the next one holds another line, scrolling at
; the bottom.
.proc WrapToNextRow
        lda     LMARGN
        sta     COLCRS
        ldx     ROWCRS
        jsr     LineStartRow
        stx     EDROWS
        lda     ROWCRS
        sec
        sbc     EDROWS          ; rows used so far - 1
        sta     EDCNT
        lda     ROWCRS
        cmp     EDBOT
        bcc     room
        jsr     ScrollUp
        ldx     ROWCRS          ; the row below is now a blank new line
        inx
        bne     mark
room:   ldx     ROWCRS
        inx
        jsr     IsLineStart
        beq     go              ; already part of this line
        ; the next row holds its own line: reuse it only when it is blank
        ; and alone, else insert a blank row
        jsr     RowBlank
        bne     insert
        cpx     EDBOT
        beq     mark
        inx
        jsr     IsLineStart
        php
        dex
        plp
        bne     mark
insert: lda     EDCNT
        cmp     #2              ; three rows already: a new line begins
        jsr     InsertRow
        jmp     next
mark:   lda     EDCNT
        cmp     #2
        jsr     SetLineBit
next:   ldx     ROWCRS
        inx
go:     stx     ROWCRS
        rts
.endproc

; Cursor to LMARGN of the row after the current logical line.
.proc NewLine
        lda     LMARGN
        sta     COLCRS
        ldx     ROWCRS
        jsr     LineEndRow
        stx     ROWCRS
        cpx     EDBOT
        bcc     down
        jsr     ScrollUp
down:   inc     ROWCRS
        rts
.endproc

; LOGCOL = column within the logical line (40 per row from column 0).
.proc ComputeLogCol
        ldx     ROWCRS
        jsr     LineStartRow
        stx     EDTMP2
        lda     COLCRS
loop:   cpx     ROWCRS
        beq     done
        clc
        adc     #SCREEN_COLS
        inx
        bne     loop
done:   sta     LOGCOL
        rts
.endproc

; Y = TABMAP byte index, A = mask for LOGCOL.
.proc TabBit
        jsr     ComputeLogCol
        and     #7
        tax
        lda     LOGCOL
        lsr     a
        lsr     a
        lsr     a
        tay
        lda     BitMask,x
        rts
.endproc

; --- PUT -----------------------------------------------------------------------

; E: PUT: control codes act (unless ESC came just before or DSPFLG is set);
; every other byte is shown at the cursor, which then advances. EOL ends the
; line even with DSPFLG set, so that a listing made with control codes shown
; still breaks its lines; the interface sheet lists EOL among the codes that
; DSPFLG shows instead. TODO(verify)
.proc EditorPut
        pha
        jsr     EditorEnter     ; screen.s: text window or text screen
        pla
        bcs     fail
        jsr     EditorPutIn
        jmp     EditorLeave
fail:   rts
.endproc

.proc EditorPutIn
        sta     ATACHR
        jsr     CursorInRange
        bcc     inrange
        ldy     #ST_CRSROR
        rts
inrange:
pause:  lda     BRKKEY          ; CTRL-1 pauses output
        beq     brkhit
        lda     SSFLAG
        bne     pause
        jsr     CursorOff
        lda     ATACHR
        ldx     ESCFLG
        beq     noesc
        ldx     #0
        stx     ESCFLG
        jmp     show
noesc:  cmp     #EOL
        bne     noeol
        jsr     NewLine
        jmp     done
noeol:  ldx     DSPFLG
        bne     show
        ldx     #CtrlCodesEnd-CtrlCodes-1
find:   cmp     CtrlCodes,x
        beq     control
        dex
        bpl     find
show:   jsr     AtasciiToInternal
        ldx     ROWCRS
        ldy     COLCRS
        jsr     StoreCell
        jsr     Advance
done:   jsr     CursorOn
        ldy     #ST_OK
        rts
brkhit:    lda     #$FF
        sta     BRKKEY
        ldy     #ST_BREAK
        rts
control:
        txa
        asl     a
        tax
        lda     CtrlVectors,x
        sta     ZPTR1
        lda     CtrlVectors+1,x
        sta     ZPTR1+1
        jmp     (ZPTR1)         ; the routine ends with JMP EditorPutDone
.endproc
EditorPutDone = EditorPutIn::done

; Cursor one cell on, wrapping at RMARGN.
.proc Advance
        inc     COLCRS
        lda     RMARGN
        cmp     COLCRS
        bcs     done
        jmp     WrapToNextRow
done:   rts
.endproc

; Stores A at row X, column Y.
.proc StoreCell
        pha
        jsr     CellAddress
        pla
        ldy     #0
        sta     (EDPTR),y
        rts
.endproc

CtrlCodes:
        .byte   $1B, $1C, $1D, $1E, $1F, $7D, $7E, $7F
        .byte   $9C, $9D, $9E, $9F, $FD, $FE, $FF
CtrlCodesEnd:
CtrlVectors:
        .word   CtlEsc, CtlUp, CtlDown, CtlLeft, CtlRight, CtlClear
        .word   CtlBackSpace, CtlTab, CtlDeleteLine, CtlInsertLine
        .word   CtlClearTab, CtlSetTab, CtlBell, CtlDeleteChar, CtlInsertChar

; The control routines are entered with the cursor already off and end
; with JMP EditorPutDone.
CtlEsc:
        lda     #$80
        sta     ESCFLG
        jmp     EditorPutDone
.proc CtlUp
        dec     ROWCRS
        bpl     done
        lda     EDBOT
        sta     ROWCRS
done:   jmp     EditorPutDone
.endproc
.proc CtlDown
        inc     ROWCRS
        lda     ROWCRS
        cmp     BOTSCR
        bcc     done
        lda     #0
        sta     ROWCRS
done:   jmp     EditorPutDone
.endproc
.proc CtlLeft
        lda     COLCRS
        cmp     LMARGN
        beq     wrap
        bcc     wrap
        dec     COLCRS
        jmp     EditorPutDone
wrap:   lda     RMARGN
        sta     COLCRS
        jmp     EditorPutDone
.endproc
.proc CtlRight
        lda     COLCRS
        cmp     RMARGN
        bcs     wrap
        inc     COLCRS
        jmp     EditorPutDone
wrap:   lda     LMARGN
        sta     COLCRS
        jmp     EditorPutDone
.endproc
CtlClear:
        jsr     ClearScreen
        jsr     HomeCursor
        jmp     EditorPutDone
.proc CtlBackSpace
        lda     COLCRS
        cmp     LMARGN
        beq     rowstart
        bcc     rowstart
        dec     COLCRS
        jmp     blank
rowstart:
        ldx     ROWCRS
        jsr     IsLineStart
        bne     done            ; start of the logical line: nothing
        dec     ROWCRS
        lda     RMARGN
        sta     COLCRS
blank:  ldx     ROWCRS
        ldy     COLCRS
        lda     #0
        jsr     StoreCell
done:   jmp     EditorPutDone
.endproc
.proc CtlTab
        lda     #120
        sta     EDTMP3
loop:   jsr     Advance
        jsr     TabBit
        and     TABMAP,y
        bne     done
        dec     EDTMP3
        bne     loop
done:   jmp     EditorPutDone
.endproc
.proc CtlDeleteLine
        ldx     ROWCRS
        jsr     LineStartRow
        stx     EDROWS
        jsr     LineEndRow
        txa
        sec
        sbc     EDROWS
        sta     EDCNT           ; rows - 1
loop:   ldx     EDROWS
        jsr     DeleteRow
        dec     EDCNT
        bpl     loop
        lda     EDROWS
        sta     ROWCRS
        lda     LMARGN
        sta     COLCRS
        jmp     EditorPutDone
.endproc
CtlInsertLine:
        ldx     ROWCRS
        sec
        jsr     InsertRow
        lda     LMARGN
        sta     COLCRS
        jmp     EditorPutDone
CtlClearTab:
        jsr     TabBit
        eor     #$FF
        and     TABMAP,y
        sta     TABMAP,y
        jmp     EditorPutDone
CtlSetTab:
        jsr     TabBit
        ora     TABMAP,y
        sta     TABMAP,y
        jmp     EditorPutDone
CtlBell:
        jmp     EditorPutDone   ; no sound on this machine
; Delete the character at the cursor: the rest of the logical line closes up.
.proc CtlDeleteChar
        ldx     ROWCRS
        jsr     LineEndRow
        stx     EDROWE
        lda     ROWCRS
        sta     EDROW
        lda     COLCRS
        sta     EDCOL
loop:   lda     EDROW
        cmp     EDROWE
        bne     more
        lda     EDCOL
        cmp     RMARGN
        bcs     last
more:   ; cell(p) = cell(p + 1)
        jsr     NextPos
        jsr     LoadPos
        pha
        jsr     PrevPos
        pla
        jsr     StorePos
        jsr     NextPos
        jmp     loop
last:   lda     #0
        jsr     StorePos
        jmp     EditorPutDone
.endproc
; Insert a space at the cursor: the rest of the logical line moves right
; (its last character drops off).
.proc CtlInsertChar
        ldx     ROWCRS
        jsr     LineEndRow
        stx     EDROW
        lda     RMARGN
        sta     EDCOL
loop:   lda     EDROW
        cmp     ROWCRS
        bcc     first           ; (cursor left of LMARGN)
        bne     more
        lda     EDCOL
        cmp     COLCRS
        beq     first
        bcc     first
more:   jsr     PrevPos
        jsr     LoadPos
        pha
        jsr     NextPos
        pla
        jsr     StorePos
        jsr     PrevPos
        jmp     loop
first:  lda     #0
        jsr     StorePos
        jmp     EditorPutDone
.endproc

; EDROW/EDCOL one cell on (or back) within the margins.
.proc NextPos
        lda     EDCOL
        cmp     RMARGN
        bcs     wrap
        inc     EDCOL
        rts
wrap:   lda     LMARGN
        sta     EDCOL
        inc     EDROW
        rts
.endproc
.proc PrevPos
        lda     EDCOL
        cmp     LMARGN
        beq     wrap
        bcc     wrap
        dec     EDCOL
        rts
wrap:   lda     RMARGN
        sta     EDCOL
        dec     EDROW
        rts
.endproc
; A = cell at EDROW/EDCOL; StorePos stores A there.
.proc LoadPos
        ldx     EDROW
        ldy     EDCOL
        jsr     CellAddress
        ldy     #0
        lda     (EDPTR),y
        rts
.endproc
.proc StorePos
        ldx     EDROW
        ldy     EDCOL
        jmp     StoreCell
.endproc

; ATASCII in A -> internal code in A.
.proc AtasciiToInternal
        pha
        and     #$7F
        cmp     #$20
        bcc     graphics
        cmp     #$60
        bcs     same
        sec
        sbc     #$20
        jmp     done
graphics:
        clc
        adc     #$40
        jmp     done
same:
done:   sta     EDTMP
        pla
        and     #$80
        ora     EDTMP
        rts
.endproc

; Internal code in A -> ATASCII in A.
.proc InternalToAtascii
        pha
        and     #$7F
        cmp     #$40
        bcc     low
        cmp     #$60
        bcs     same
        sec
        sbc     #$40
        jmp     done
low:    clc
        adc     #$20
        jmp     done
same:
done:   sta     EDTMP
        pla
        and     #$80
        ora     EDTMP
        rts
.endproc

; --- GET -----------------------------------------------------------------------

; E: GET: hands out the characters of an entered line, then EOL. With no
; line pending, keys are read from K: and put through the editor (so the
; editing keys work) until RETURN. The line runs from where this input
; began (if the cursor is still in that logical line) or from the start of
; the logical line, up to its last non-blank character. ICAX1 bit 0
; (forced read) takes the line at the cursor without waiting for RETURN.
.proc EditorGet
        jsr     EditorEnter
        bcs     fail
        jsr     EditorGetIn
        jmp     EditorLeave
fail:   rts
.endproc

.proc EditorGetIn
        lda     LINEPND
        beq     input
        lda     BUFCNT
        beq     endline
        jsr     CursorOff
        ldx     LINEROW
        ldy     LINECOL
        jsr     CellAddress
        ldy     #0
        lda     (EDPTR),y
        jsr     InternalToAtascii
        pha
        lda     LINEROW
        sta     EDROW
        lda     LINECOL
        sta     EDCOL
        jsr     NextPos
        lda     EDROW
        sta     LINEROW
        lda     EDCOL
        sta     LINECOL
        dec     BUFCNT
        jsr     CursorOn
        pla
        ldy     #ST_OK
        rts
endline:
        lda     #0
        sta     LINEPND
        jsr     CursorOff
        jsr     NewLine
        jsr     CursorOn
        lda     #$FF
        sta     INROW
        lda     #EOL
        ldy     #ST_OK
        rts
input:  jsr     CursorInRange
        bcc     ok
        ldy     #ST_CRSROR
        rts
ok:     lda     INROW
        cmp     #$FF
        bne     keys            ; input already under way (an earlier key)
        lda     ROWCRS
        sta     INROW
        lda     COLCRS
        sta     INCOL
        lda     ICAX1Z          ; forced read: as if RETURN came at once
        and     #$01
        beq     keys
        jmp     entered
keys:   jsr     CursorOn
key:    jsr     KeyGet
        cpy     #$80
        bcs     error
        cmp     #EOL
        beq     entered
        jsr     EditorPutIn
        jmp     key
error:  pha
        lda     #$FF
        sta     INROW
        pla
        rts
entered:
        jsr     CursorOff
        ldx     ROWCRS
        jsr     LineStartRow
        stx     EDROWS
        ldx     ROWCRS
        jsr     LineEndRow
        stx     EDROWE
        ; start at the input start if it lies in this logical line
        lda     EDROWS
        sta     EDROW
        lda     LMARGN
        sta     EDCOL
        lda     INROW
        cmp     EDROWS
        bcc     whole
        cmp     EDROWE
        beq     fromin
        bcs     whole
fromin: sta     EDROW
        lda     INCOL
        sta     EDCOL
whole:  lda     EDROW
        sta     LINEROW
        lda     EDCOL
        sta     LINECOL
        ; count the cells up to the last non-blank one
        lda     #0
        sta     EDCNT           ; cells seen
        sta     BUFCNT          ; cells up to the last non-blank
count:  lda     EDROW
        cmp     EDROWE
        beq     inline
        bcs     counted
inline: inc     EDCNT
        jsr     LoadPos
        beq     blank
        lda     EDCNT
        sta     BUFCNT
blank:  jsr     NextPos
        jmp     count
counted:
        lda     #1
        sta     LINEPND
        jmp     EditorGetIn
.endproc

