; S: display handler: opening graphics modes 0-15 below RAMTOP, with or
; without the 4-row text window, and plotting/reading pixels or characters
; at ROWCRS/COLCRS, and DRAW (XIO 17) and FILL (XIO 18) lines from
; OLDROW/OLDCOL. E: (editor.s) shares the screen variables.
;
; Memory, from the top: RAMTOP * 256; for modes 1-15 160 bytes for the
; text window (TXTMSC, 4 rows of ANTIC mode 2); the screen (SAVMSC, rows x
; bytes per row); the display list just below, kept inside one 1 KiB
; block; MEMTOP just below that. ANTIC's memory scan wraps inside 4 KiB,
; so a screen that crosses a 4 KiB boundary is lowered until the boundary
; falls on the start of a row, and that row gets its own load-memory-scan.
; The screen stays contiguous (SAVMSC + row x bytes per row), as cc65's
; graphics drivers expect.
;
; Display list: 3 x $70 (24 blank lines), the first row with LMS, one byte
; per further row, the text window ($42 + TXTMSC, 3 x $02) when split,
; $41 + display-list address.
;
; With a text window, E: works in the window: it swaps its cursor and
; screen variables with TXTROW/TXTCOL/TXTMSC/TXTOLD/TINDEX while it runs
; (SWPFLG). E: output while a full-screen graphics mode is open reopens
; the text screen, as programs expect.

SCRROWS = $76                   ; rows of the graphics area (DRAW scratch)
SCRBPR  = $77                   ; bytes per row
SCRBITS = $78                   ; bits per pixel; 0 = one character per byte
SCRWID  = HOLD3                 ; 2 bytes: pixels (or characters) per row
SCRSAVE = TMPROW                ; 4 bytes of screen-handler scratch ($02B8-$02BB)
TEXT_WINDOW_BYTES = 160

.segment "CODE"

; Per mode 0-15.
ModeAntic:
        .byte   $02, $06, $07, $08, $09, $0A, $0B, $0D
        .byte   $0F, $0F, $0F, $0F, $04, $05, $0C, $0E
ModeBytes:
        .byte   40, 20, 20, 10, 10, 20, 20, 40
        .byte   40, 40, 40, 40, 40, 40, 20, 40
ModeRows:
        .byte   24, 24, 12, 24, 48, 48, 96, 96
        .byte   192, 192, 192, 192, 24, 12, 192, 192
ModeSplitRows:
        .byte   24, 20, 10, 20, 40, 40, 80, 80
        .byte   160, 160, 160, 160, 20, 10, 160, 160
ModeBits:
        .byte   0, 0, 0, 2, 1, 2, 1, 2
        .byte   1, 4, 4, 4, 0, 0, 1, 2
ModePrior:                      ; GTIA colour modes of graphics 9-11
        .byte   0, 0, 0, 0, 0, 0, 0, 0
        .byte   0, $40, $80, $C0, 0, 0, 0, 0
; Per bits per pixel 0-4: shift from column to byte, pixel value mask.
BitsShift:
        .byte   0, 3, 2, 0, 1
BitsMask:
        .byte   $FF, $01, $03, $00, $0F

; S: OPEN: mode = ICAX2 & 15; ICAX1 bit 4 = text window, bit 5 = keep the
; screen contents.
.proc ScreenOpen
        lda     ICAX2Z
        and     #$0F
        jsr     ScreenSetup
        bcs     fail
        lda     DINDEX
        bne     graphics
        jsr     HomeCursor
        jsr     CursorOn
        ldy     #ST_OK
        rts
graphics:
        lda     #0
        sta     ROWCRS
        sta     COLCRS
        sta     COLCRS+1
        ldy     #ST_OK
fail:   rts
.endproc

; Sets up mode A (0-15) below RAMTOP; ICAX1Z bits 4 (text window, modes
; 1-15) and 5 (no clearing). C set with Y = 147 when the display list would
; lie below APPMHI or the screen does not fit (the open screen stays).
.proc ScreenSetup
        and     #$0F
        sta     EDTMP3          ; mode
        ; the open screen's geometry, put back if this one does not fit
        ldx     #2
save:   lda     SCRROWS,x       ; SCRROWS, SCRBPR, SCRBITS
        sta     SCRSAVE,x
        dex
        bpl     save
        lda     SCRMODE
        sta     SCRSAVE+3
        ldx     EDTMP3
        lda     ModeBytes,x
        sta     SCRBPR
        lda     ModeBits,x
        sta     SCRBITS
        lda     ModeRows,x
        sta     SCRROWS
        lda     #0
        sta     SCRMODE
        cpx     #0
        beq     full
        lda     ICAX1Z
        and     #$10
        beq     full
        lda     ModeSplitRows,x
        sta     SCRROWS
        lda     #$80
        sta     SCRMODE         ; bit 7: text window
full:
        ; size = rows x bytes per row -> EDPTR2
        lda     SCRROWS
        ldx     SCRBPR
        jsr     Multiply
        lda     EDPTR
        sta     EDPTR2
        lda     EDPTR+1
        sta     EDPTR2+1
        ; end of the screen -> EDPTR3: RAMTOP x 256, minus the text window
        ; area for modes 1-15
        lda     #0
        sta     EDPTR3
        lda     RAMTOP
        sta     EDPTR3+1
        lda     EDTMP3
        beq     noreserve
        lda     EDPTR3
        sec
        sbc     #TEXT_WINDOW_BYTES
        sta     EDPTR3
        lda     EDPTR3+1
        sbc     #0
        sta     EDPTR3+1
noreserve:
        lda     EDPTR3          ; the text window starts there
        sta     TXTMSC
        lda     EDPTR3+1
        sta     TXTMSC+1
        ; screen start (kept in EDPTR until all is known)
        lda     EDPTR3
        sec
        sbc     EDPTR2
        sta     EDPTR
        lda     EDPTR3+1
        sbc     EDPTR2+1
        sta     EDPTR+1
        bcs     fits
        jmp     nomem           ; larger than the memory below RAMTOP
fits:
        ; a 4 KiB boundary inside? B = (end - 1) & $F000
        lda     EDPTR3+1
        ldx     EDPTR3
        bne     hi
        sec
        sbc     #1
hi:     and     #$F0
        sta     EDTMP           ; high byte of B
        lda     EDPTR+1
        and     #$F0
        cmp     EDTMP
        beq     aligned
        ; r = (B - start) mod bytes per row; lower the start by bytes - r
        lda     #0
        sec
        sbc     EDPTR
        sta     ZPTR1
        lda     EDTMP
        sbc     EDPTR+1
        sta     ZPTR1+1
mod:    lda     ZPTR1
        sec
        sbc     SCRBPR
        tax
        lda     ZPTR1+1
        sbc     #0
        bcc     gotr
        sta     ZPTR1+1
        stx     ZPTR1
        jmp     mod
gotr:   lda     ZPTR1
        beq     aligned
        lda     SCRBPR
        sec
        sbc     ZPTR1
        sta     EDTMP2
        lda     EDPTR
        sec
        sbc     EDTMP2
        sta     EDPTR
        lda     EDPTR+1
        sbc     #0
        sta     EDPTR+1
aligned:
        ; display list size: 3 blank + 3 first row + rows - 1 + 2 per
        ; further LMS + 6 text window + 3 jump
        jsr     CountLms        ; EDCNT = further LMS rows
        lda     SCRROWS
        clc
        adc     #8
        adc     EDCNT
        adc     EDCNT
        bit     SCRMODE
        bpl     nowin
        adc     #6
nowin:  sta     EDTMP2          ; display list bytes
        ; display list just below the screen, inside one 1 KiB block
        lda     EDPTR
        sec
        sbc     EDTMP2
        sta     EDPTR3
        lda     EDPTR+1
        sbc     #0
        sta     EDPTR3+1
        lda     EDPTR
        sec
        sbc     #1
        lda     EDPTR+1
        sbc     #0
        and     #$FC
        sta     EDTMP
        lda     EDPTR3+1
        and     #$FC
        cmp     EDTMP
        beq     dlok
        lda     #0
        sec
        sbc     EDTMP2
        sta     EDPTR3
        lda     EDTMP
        sbc     #0
        sta     EDPTR3+1
dlok:   ; below APPMHI (or wrapped below zero)?
        lda     EDPTR3+1
        cmp     APPMHI+1
        bcc     nomem
        bne     room
        lda     EDPTR3
        cmp     APPMHI
        bcs     room
nomem:  ldx     #2
restore:
        lda     SCRSAVE,x
        sta     SCRROWS,x
        dex
        bpl     restore
        lda     SCRSAVE+3
        sta     SCRMODE
        ldy     #ST_SCRMEM
        sec
        rts
room:   lda     EDPTR3+1
        cmp     #$04            ; never over page 3 and below, never wrapped
        bcc     nomem
        cmp     EDPTR+1
        beq     taken
        bcs     nomem
taken:
        ; from here on the new screen is taken
        lda     EDPTR
        sta     SAVMSC
        lda     EDPTR+1
        sta     SAVMSC+1
        lda     EDPTR3
        sta     SDLSTL
        sec
        sbc     #1
        sta     MEMTOP
        lda     EDPTR3+1
        sta     SDLSTH
        sbc     #0
        sta     MEMTOP+1
        jsr     WriteDisplayList
        ; variables
        lda     EDTMP3
        sta     DINDEX
        tax
        lda     GPRIOR
        and     #$3F
        ora     ModePrior,x
        sta     GPRIOR
        lda     #24
        bit     SCRMODE
        bpl     rows
        lda     #4
rows:   sta     BOTSCR
        sec
        sbc     #1
        sta     EDBOT
        ; pixels (characters) per row
        lda     SCRBPR
        sta     SCRWID
        lda     #0
        sta     SCRWID+1
        ldx     SCRBITS
        ldy     BitsShift,x
        beq     width
shift:  asl     SCRWID
        rol     SCRWID+1
        dey
        bne     shift
width:  lda     #$22
        sta     SDMCTL
        lda     #$FF
        sta     INROW
        sta     LOGMAP
        sta     LOGMAP+1
        sta     LOGMAP+2
        lda     #0
        sta     LINEPND
        sta     OLDADR+1        ; no cursor cell yet
        sta     CRSDRWN
        sta     SWPFLG
        sta     TXTROW
        sta     TXTCOL+1
        sta     TINDEX
        sta     TXTOLD+5        ; (the text window's OLDADR high byte)
        lda     LMARGN
        sta     TXTCOL
        ; clear from the screen start to the top of RAM, unless ICAX1 bit 5
        ; asks to keep a graphics screen (a moved text screen would show
        ; whatever lay there before, so mode 0 is always cleared)
        lda     EDTMP3
        beq     clear
        lda     ICAX1Z
        and     #$20
        bne     done
clear:  jsr     ClearToTop
done:   clc
        rts
.endproc

; EDCNT = rows after the first whose start lies on a 4 KiB boundary.
.proc CountLms
        lda     #0
        sta     EDCNT
        lda     EDPTR
        sta     ZPTR1
        lda     EDPTR+1
        sta     ZPTR1+1
        ldx     SCRROWS
        dex
        beq     done
loop:   jsr     NextRowStart
        bne     next
        inc     EDCNT
next:   dex
        bne     loop
done:   rts
.endproc

; ZPTR1 += bytes per row; Z set when it now lies on a 4 KiB boundary.
.proc NextRowStart
        lda     ZPTR1
        clc
        adc     SCRBPR
        sta     ZPTR1
        lda     ZPTR1+1
        adc     #0
        sta     ZPTR1+1
        lda     ZPTR1
        bne     done
        lda     ZPTR1+1
        and     #$0F
done:   rts
.endproc

; Writes the display list at EDPTR3 for the screen at SAVMSC.
.proc WriteDisplayList
        ldx     EDTMP3
        lda     ModeAntic,x
        sta     EDTMP
        ldy     #0
        lda     #$70
        sta     (EDPTR3),y
        iny
        sta     (EDPTR3),y
        iny
        sta     (EDPTR3),y
        iny
        lda     EDTMP
        ora     #$40
        sta     (EDPTR3),y
        iny
        lda     SAVMSC
        sta     (EDPTR3),y
        sta     ZPTR1
        iny
        lda     SAVMSC+1
        sta     (EDPTR3),y
        sta     ZPTR1+1
        iny
        ldx     SCRROWS
        dex
        beq     window
row:    stx     EDCNT
        jsr     NextRowStart
        bne     plain
        lda     EDTMP
        ora     #$40
        sta     (EDPTR3),y
        iny
        lda     ZPTR1
        sta     (EDPTR3),y
        iny
        lda     ZPTR1+1
        sta     (EDPTR3),y
        iny
        jmp     next
plain:  lda     EDTMP
        sta     (EDPTR3),y
        iny
next:   ldx     EDCNT
        dex
        bne     row
window: bit     SCRMODE
        bpl     jump
        lda     #$42
        sta     (EDPTR3),y
        iny
        lda     TXTMSC
        sta     (EDPTR3),y
        iny
        lda     TXTMSC+1
        sta     (EDPTR3),y
        iny
        lda     #$02
        sta     (EDPTR3),y
        iny
        sta     (EDPTR3),y
        iny
        sta     (EDPTR3),y
        iny
jump:   lda     #$41
        sta     (EDPTR3),y
        iny
        lda     EDPTR3
        sta     (EDPTR3),y
        iny
        lda     EDPTR3+1
        sta     (EDPTR3),y
        rts
.endproc

; Zeroes SAVMSC .. RAMTOP x 256 - 1.
.proc ClearToTop
        lda     SAVMSC
        sta     ZPTR1
        lda     SAVMSC+1
        sta     ZPTR1+1
        ldy     #0
        tya
loop:   sta     (ZPTR1),y
        inc     ZPTR1
        bne     same
        inc     ZPTR1+1
same:   ldx     ZPTR1+1
        cpx     RAMTOP
        bcc     loop
        rts
.endproc

; EDPTR = A x X.
.proc Multiply
        sta     EDTMP
        stx     EDTMP2
        lda     #0
        sta     EDPTR
        sta     EDPTR+1
        ldx     #8
loop:   asl     EDPTR
        rol     EDPTR+1
        asl     EDTMP
        bcc     skip
        lda     EDPTR
        clc
        adc     EDTMP2
        sta     EDPTR
        bcc     skip
        inc     EDPTR+1
skip:   dex
        bne     loop
        rts
.endproc

; --- PUT and GET -------------------------------------------------------------

; S: PUT: graphics 0 shows the byte as a character at the cursor (no
; control codes; EOL goes to the next row); other modes plot the pixel (low
; bits of the byte) or store the character. The cursor then advances.
; In every mode EOL ($9B) is the one byte taken specially: it is not drawn,
; the cursor goes to column 0 of the next row (graphics 0: LMARGN). Cursor
; movement, clear and the other editing codes are E:'s alone; S: draws them
; as data. Past the last row nothing scrolls or wraps: the next PUT answers
; 141 (TODO(verify): no wrap to the top row, as the classic handler's
; "cursor out of range" after the bottom row suggests).
; 141 when the cursor lies outside the screen.
.proc ScreenPut
        sta     ATACHR
        jsr     KeepOldPos
        lda     DINDEX
        beq     text
        lda     ATACHR
        cmp     #EOL
        beq     return
        jsr     PlotPixel
        bcs     range
step:   jsr     GraphicsStep
        ldy     #ST_OK
        rts
return: jsr     PixelAddress    ; only to check the cursor lies on the screen
        bcs     range
        lda     #0
        sta     COLCRS
        sta     COLCRS+1
        inc     ROWCRS
        ldy     #ST_OK
        rts
range:  ldy     #ST_CRSROR
        rts
text:   jsr     CursorInRange
        bcs     range
        jsr     CursorOff
        lda     ATACHR
        cmp     #EOL
        beq     eol
        jsr     AtasciiToInternal
        ldx     ROWCRS
        ldy     COLCRS
        jsr     StoreCell
        jsr     TextStep
        jmp     done
eol:    lda     LMARGN
        sta     COLCRS
        inc     ROWCRS
done:   jsr     CursorOn
        ldy     #ST_OK
        rts
.endproc

; OLDROW/OLDCOL = the cursor: where the next DRAW starts.
.proc KeepOldPos
        lda     ROWCRS
        sta     OLDROW
        lda     COLCRS
        sta     OLDCOL
        lda     COLCRS+1
        sta     OLDCOL+1
        rts
.endproc

; Sets the pixel (or character) at ROWCRS/COLCRS to ATACHR; the cursor
; stays. C set when it lies outside the screen.
.proc PlotPixel
        jsr     PixelAddress
        bcs     range
        lda     SCRBITS
        bne     pixel
        lda     ATACHR
        jsr     AtasciiToInternal
        ldy     #0
        sta     (EDPTR),y
        clc
        rts
pixel:  ; value and mask shifted into place
        ldx     SCRBITS
        lda     BitsMask,x
        sta     EDTMP2          ; mask
        and     ATACHR
        sta     EDTMP3          ; value
        ldx     EDTMP           ; shift
        beq     put
sh:     asl     EDTMP2
        asl     EDTMP3
        dex
        bne     sh
put:    ldy     #0
        lda     EDTMP2
        eor     #$FF
        and     (EDPTR),y
        ora     EDTMP3
        sta     (EDPTR),y
        clc
range:  rts
.endproc

; S: GET: the pixel value or character (as ATASCII) at the cursor, which
; then advances.
.proc ScreenGet
        jsr     KeepOldPos
        lda     DINDEX
        beq     text
        jsr     ReadPixel
        bcs     range
        cpx     #0
        bne     step
        jsr     InternalToAtascii
step:   pha
        jsr     GraphicsStep
        pla
        ldy     #ST_OK
        rts
range:  ldy     #ST_CRSROR
        rts
text:   jsr     CursorInRange
        bcs     range
        jsr     CursorOff
        ldx     ROWCRS
        ldy     COLCRS
        jsr     CellAddress
        ldy     #0
        lda     (EDPTR),y
        jsr     InternalToAtascii
        pha
        jsr     TextStep
        jsr     CursorOn
        pla
        ldy     #ST_OK
        rts
.endproc

; S: SPECIAL: $11 DRAW and $12 FILL; other commands are not offered.
; DRAW: a line from OLDROW/OLDCOL to ROWCRS/COLCRS in colour ATACHR. The
; start point is not plotted again (a PLOT put it there); the cursor and
; OLDROW/OLDCOL end on the end point. The longer axis steps every time,
; the other when the accumulator (starting at half the long distance)
; passes the long distance. 141 when a point lies outside the screen.
; FILL: the same line, and after each point it plots, FillRight. FILFLG
; is $FF while it runs, 0 after either command.
.segment "LOWCODE"              ; room below the BASIC switch read

.proc ScreenSpecial
        ldx     #0
        lda     ICCOMZ
        cmp     #$11
        beq     draw
        dex
        cmp     #$12
        beq     draw
        ldy     #ST_FNCNOT
        rts
draw:   stx     FILFLG
        lda     DINDEX
        bne     graphics
        jsr     CursorOff
        jsr     DrawLine
        tya
        pha
        jsr     CursorOn
        pla
        tay
        rts
graphics:
        jmp     DrawLine
.endproc

.proc DrawLine
        lda     ROWCRS
        sta     NEWROW
        lda     COLCRS
        sta     NEWCOL
        lda     COLCRS+1
        sta     NEWCOL+1
        ; row distance and direction
        ldx     #1
        lda     NEWROW
        sec
        sbc     OLDROW
        bcs     rowpos
        eor     #$FF
        adc     #1
        ldx     #$FF
rowpos: sta     EDROW           ; row distance
        stx     ROWINC
        ; column distance and direction
        ldx     #1
        lda     NEWCOL
        sec
        sbc     OLDCOL
        sta     DRDC
        lda     NEWCOL+1
        sbc     OLDCOL+1
        sta     DRDC+1
        bcs     colpos
        lda     #0
        sec
        sbc     DRDC
        sta     DRDC
        lda     #0
        sbc     DRDC+1
        sta     DRDC+1
        ldx     #$FF
colpos: stx     COLINC
        ; start at the old point
        lda     OLDROW
        sta     ROWCRS
        lda     OLDCOL
        sta     COLCRS
        lda     OLDCOL+1
        sta     COLCRS+1
        ; the long axis
        lda     DRDC+1
        bne     colmaj
        lda     DRDC
        cmp     EDROW
        bcs     colmaj
        lda     #$80            ; rows: long = row distance, short = columns
        sta     DRMAJ
        lda     EDROW
        sta     DREND
        lda     #0
        sta     DREND+1
        lda     DRDC
        sta     DRMIN
        lda     DRDC+1
        sta     DRMIN+1
        jmp     setup
colmaj: lda     #0
        sta     DRMAJ
        lda     DRDC
        sta     DREND
        lda     DRDC+1
        sta     DREND+1
        lda     EDROW
        sta     DRMIN
        lda     #0
        sta     DRMIN+1
setup:  lda     DREND
        sta     DRCNT
        lda     DREND+1
        sta     DRCNT+1
        lsr     a
        sta     DRACC+1
        lda     DREND
        ror     a
        sta     DRACC
loop:   lda     DRCNT
        ora     DRCNT+1
        beq     done
        ; long axis step
        bit     DRMAJ
        bmi     rowlong
        jsr     StepCol
        jmp     short
rowlong:
        jsr     StepRow
short:  ; accumulator += short distance; past the long one: short step
        lda     DRACC
        clc
        adc     DRMIN
        sta     DRACC
        lda     DRACC+1
        adc     DRMIN+1
        sta     DRACC+1
        cmp     DREND+1
        bcc     plot
        bne     over
        lda     DRACC
        cmp     DREND
        bcc     plot
over:   lda     DRACC
        sec
        sbc     DREND
        sta     DRACC
        lda     DRACC+1
        sbc     DREND+1
        sta     DRACC+1
        bit     DRMAJ
        bmi     colshort
        jsr     StepRow
        jmp     plot
colshort:
        jsr     StepCol
plot:   jsr     PlotPixel
        bcs     range
        lda     FILFLG
        beq     count
        jsr     FillRight
count:  lda     DRCNT
        bne     cnt
        dec     DRCNT+1
cnt:    dec     DRCNT
        jmp     loop
range:  ldy     #ST_CRSROR
        bne     exit
done:   ldy     #ST_OK
exit:   lda     #0
        sta     FILFLG
        jmp     KeepOldPos
.endproc

; FILL, from the point just plotted: the pixels to its right that are 0
; take FILDAT, up to the first that is not 0. Past the right edge the walk
; goes on at column 0 of the same row, as the classic handler does, and it
; ends when it comes back to the point (a row holding nothing else, or a
; line in colour 0). Text modes fill cells whose screen byte is 0 (blank)
; with FILDAT as a character, as PUT would store it (TODO(verify): what the
; classic handler counts as an empty cell). The cursor column and
; ATACHR are kept in TMPCOL and HOLD4 meanwhile.
.proc FillRight
        lda     COLCRS
        sta     TMPCOL
        lda     COLCRS+1
        sta     TMPCOL+1
        lda     ATACHR
        sta     HOLD4
        lda     FILDAT
        sta     ATACHR
next:   inc     COLCRS
        bne     edge
        inc     COLCRS+1
edge:   lda     COLCRS
        cmp     SCRWID
        lda     COLCRS+1
        sbc     SCRWID+1
        bcc     back
        lda     #0
        sta     COLCRS
        sta     COLCRS+1
back:   lda     COLCRS
        cmp     TMPCOL
        bne     look
        lda     COLCRS+1
        cmp     TMPCOL+1
        beq     done
look:   jsr     ReadPixel
        bcs     done
        bne     done
        jsr     PlotPixel
        bcc     next
done:   lda     TMPCOL
        sta     COLCRS
        lda     TMPCOL+1
        sta     COLCRS+1
        lda     HOLD4
        sta     ATACHR
        rts
.endproc

; A = the pixel value at ROWCRS/COLCRS (in character modes the screen
; byte), Z set when it is 0, X = SCRBITS; C set when it lies outside the
; screen.
.proc ReadPixel
        jsr     PixelAddress
        bcs     out
        ldy     #0
        lda     (EDPTR),y
        ldx     SCRBITS
        beq     done
        ldy     EDTMP
        beq     mask
sh:     lsr     a
        dey
        bne     sh
mask:   and     BitsMask,x
done:   clc
        ora     #0
out:    rts
.endproc

.proc StepRow
        lda     ROWCRS
        clc
        adc     ROWINC
        sta     ROWCRS
        rts
.endproc

.proc StepCol
        lda     COLINC
        bmi     left
        inc     COLCRS
        bne     done
        inc     COLCRS+1
done:   rts
left:   lda     COLCRS
        bne     lo
        dec     COLCRS+1
lo:     dec     COLCRS
        rts
.endproc

.segment "CODE"

; Graphics 0: cursor one cell on within the margins.
.proc TextStep
        inc     COLCRS
        lda     RMARGN
        cmp     COLCRS
        bcs     done
        lda     LMARGN
        sta     COLCRS
        inc     ROWCRS
done:   rts
.endproc

; Other modes: one pixel (character) on; past the row's end to column 0 of
; the next row.
.proc GraphicsStep
        inc     COLCRS
        bne     check
        inc     COLCRS+1
check:  lda     COLCRS+1
        cmp     SCRWID+1
        bcc     done
        bne     wrap
        lda     COLCRS
        cmp     SCRWID
        bcc     done
wrap:   lda     #0
        sta     COLCRS
        sta     COLCRS+1
        inc     ROWCRS
done:   rts
.endproc

; EDPTR = byte of the pixel at ROWCRS/COLCRS, EDTMP = its left shift in
; the byte. C set when the cursor lies outside the screen.
.proc PixelAddress
        lda     ROWCRS
        cmp     SCRROWS
        bcs     out
        lda     COLCRS+1
        cmp     SCRWID+1
        bcc     in
        bne     out
        lda     COLCRS
        cmp     SCRWID
        bcs     out
in:     lda     ROWCRS
        ldx     SCRBPR
        jsr     Multiply        ; EDPTR = row offset
        ; byte in the row = column >> shift
        lda     COLCRS
        sta     ZPTR1
        lda     COLCRS+1
        sta     ZPTR1+1
        ldx     SCRBITS
        ldy     BitsShift,x
        beq     add
sh:     lsr     ZPTR1+1
        ror     ZPTR1
        dey
        bne     sh
add:    lda     EDPTR
        clc
        adc     ZPTR1
        sta     EDPTR
        lda     EDPTR+1
        adc     #0
        sta     EDPTR+1
        lda     EDPTR
        clc
        adc     SAVMSC
        sta     EDPTR
        lda     EDPTR+1
        adc     SAVMSC+1
        sta     EDPTR+1
        ; shift = (pixels per byte - 1 - column mod pixels per byte) x bits
        lda     #0
        sta     EDTMP
        ldx     SCRBITS
        beq     done
        ; pixels per byte = 8 / bits = 1 << shift
        lda     #1
        ldy     BitsShift,x
p2:     asl     a
        dey
        bne     p2
        sec
        sbc     #1              ; pixels per byte - 1 (also the column mask)
        sta     EDTMP2
        and     COLCRS
        eor     EDTMP2          ; ppb - 1 - (column mod ppb)
        tay
        beq     done
        lda     #0
mul:    clc
        adc     SCRBITS
        dey
        bne     mul
        sta     EDTMP
done:   clc
        rts
out:    sec
        rts
.endproc

; --- E: in a text window, or after a full-screen graphics mode -----------------

; Called when E: begins an operation. C set (Y = status) when the text
; screen cannot be had.
.proc EditorEnter
        lda     SWPFLG
        bne     ok
        lda     DINDEX
        beq     ok
        bit     SCRMODE
        bmi     window
        lda     #$0C            ; full-screen graphics: the text screen again
        sta     ICAX1Z
        lda     #0
        jsr     ScreenSetup
        bcs     fail
        jsr     HomeCursor
        clc
        rts
window: jsr     SwapText
ok:     clc
fail:   rts
.endproc

; Called when E: ends an operation; A and Y are kept.
.proc EditorLeave
        pha
        lda     SWPFLG
        beq     done
        tya
        pha
        jsr     SwapText
        pla
        tay
done:   pla
        rts
.endproc

; Exchanges the cursor and screen variables with their text-window copies.
.proc SwapText
        ldx     #SwapCount-1
loop:   ldy     SwapZero,x
        lda     $00,y
        pha
        ldy     SwapPage2,x
        lda     $0200,y
        ldy     SwapZero,x
        sta     $00,y
        pla
        ldy     SwapPage2,x
        sta     $0200,y
        dex
        bpl     loop
        lda     SWPFLG
        eor     #$FF
        sta     SWPFLG
        rts
.endproc
SwapZero:
        .byte   <ROWCRS, <COLCRS, <(COLCRS+1), <SAVMSC, <(SAVMSC+1)
        .byte   <OLDCHR, <OLDADR, <(OLDADR+1), <DINDEX
SwapPage2:
        .byte   <TXTROW, <TXTCOL, <(TXTCOL+1), <TXTMSC, <(TXTMSC+1)
        .byte   <(TXTOLD+3), <(TXTOLD+4), <(TXTOLD+5), <TINDEX
SwapCount = SwapPage2 - SwapZero
