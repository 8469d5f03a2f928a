; CIO: the central I/O dispatcher, the IOCBs and the handler vector tables.
;
; Caller: IOCB filled (ICCOM, ICBAL/H, ICBLL/H, ICAX1/2), X = IOCB number
; x 16, JSR CIOV. Return: Y = status (also in ICSTA), N flag = bit 7 of Y,
; A = the byte of a single-byte GET, X unchanged; ICBLL/H = bytes moved.
; CIO works on the zero-page copy $20-$2B of the IOCB; handlers are reached
; by pushing (table entry) and RTS, with X = IOCB index, the byte in A for
; PUT, and return their status in Y.
;
; HATABS holds 3-byte entries (letter, table address); the search runs
; from the last entry to the first, so a later entry hides an earlier one.
; A closed channel has ICHID = $FF and ICPTL/H pointing at "not open" - 1.

HATABS_LAST = 30                ; offset of the last of the 11 entries

.segment "HANDLERS"
; $E400-$E44F: OPEN, CLOSE, GET, PUT, STATUS, SPECIAL as address - 1, then
; JMP init and a spare byte.
        .word   EditorOpen-1, EditorClose-1, EditorGet-1, EditorPut-1
        .word   EditorStatus-1, NoFunction-1
        jmp     EditorInit
        .byte   0
        .word   ScreenOpen-1, JustOk-1, ScreenGet-1, ScreenPut-1
        .word   JustOk-1, ScreenSpecial-1
        jmp     ScreenInit
        .byte   0
        .word   KeyOk-1, KeyOk-1, KeyGet-1, NoFunction-1
        .word   KeyOk-1, NoFunction-1
        jmp     KeyboardInit
        .byte   0
        .word   PrinterOpen-1, PrinterClose-1, NoFunction-1, PrinterPut-1
        .word   PrinterStatus-1, NoFunction-1
        jmp     PrinterInit
        .byte   0
        .word   DevNotThere-1, JustOk-1, DevNotThere-1, DevNotThere-1
        .word   DevNotThere-1, NoFunction-1
        jmp     CassetteInit
        .byte   0
        .assert * = $E450, error, "handler tables must end at $E450"

.segment "DCODE"

; P: is rom/printer.s. C:: this machine has no cassette. OPEN and
; transfers answer 138 (no answer from the device), as an absent device
; does; CLOSE succeeds. A machine with a cassette recorder puts C:'s table
; of cassette.s (CAS_VECTORS) in place of this one.
CassetteInit:
        rts
DevNotThere:
NoCassette:
        ldy     #ST_TIMEOUT
        rts
NoFunction:
        ldy     #ST_FNCNOT
        rts
NoHandlerLoad:
        ldy     #ST_FNCNOT
        sec
        rts
JustOk:
        ldy     #ST_OK
        rts

; Reached through ICPTL/H of a closed channel.
CioNotOpen:
        ldy     #ST_NOTOPN
        rts

; CIOINV: every IOCB free.
.proc CioInit
        ldx     #0
loop:   lda     #$FF
        sta     ICHID,x
        lda     #<(CioNotOpen-1)
        sta     ICPTL,x
        lda     #>(CioNotOpen-1)
        sta     ICPTH,x
        txa
        clc
        adc     #16
        tax
        bpl     loop
        rts
.endproc

; CIOV.
.proc Cio
        sta     CIOCHR
        stx     ICIDNO
        txa
        and     #$8F            ; a multiple of 16 below $80
        beq     goodx
        ldy     #ST_BADIOC
        lda     CIOCHR
        cpy     #0
        rts
goodx:  ldy     #0
copy:   lda     ICHID,x
        sta     ZIOCB,y
        inx
        iny
        cpy     #12
        bne     copy
        lda     #0
        sta     CIOCNT
        sta     CIOCNT+1
        lda     ICCOMZ
        cmp     #CMD_OPEN
        bcc     invalid
        bne     notopen_cmd
        jmp     CioOpen
notopen_cmd:
        cmp     #CMD_CLOSE
        bne     notclose
        jmp     CioClose
notclose:
        ldy     ICHIDZ
        cpy     #$FF
        bne     isopen
        cmp     #CMD_STATUS     ; STATUS and SPECIAL open for the moment
        bcs     temporary
        ldy     #ST_NOTOPN
        jmp     CioFinish
temporary:
        jmp     CioTemporary
invalid:
        ldy     #ST_NVALID
        jmp     CioFinish
isopen: cmp     #CMD_STATUS
        bcc     data
        beq     status
        ldy     #10             ; SPECIAL
        bne     call
status: ldy     #8
call:   jsr     CallHandler
        jmp     CioFinish
data:   ldy     #1              ; a transfer loop: D: may move whole blocks
        sty     CIOBLK
        sec
        sbc     #4
        lsr     a
        beq     CioGetRecord
        cmp     #1
        bne     notgetchr
        jmp     CioGetChars
notgetchr:
        cmp     #2
        bne     putchr
        jmp     CioPutRecord
putchr: jmp     CioPutChars
.endproc

; GET RECORD: bytes until EOL (stored) or the buffer is full; then bytes are
; read and dropped up to the EOL and the status is 137.
.proc CioGetRecord
        jsr     CheckRead
        bcs     fin
        jsr     LengthZero
        beq     CioSingleGet
loop:   ldy     #4
        jsr     CallHandler
        cpy     #$80
        bcs     fin
        sta     CIOCHR
        jsr     LengthZero
        beq     full
        jsr     StoreByte
        lda     CIOCHR
        cmp     #EOL
        bne     loop
        ldy     #ST_OK
fin:    jmp     CioFinish
full:   lda     CIOCHR
        cmp     #EOL
        bne     loop
        ldy     #ST_TRUNC
        jmp     CioFinish
.endproc

; One byte through GET, returned in A (length 0).
.proc CioSingleGet
        ldy     #4
        jsr     CallHandler
        sta     CIOCHR
        jmp     CioFinish
.endproc

; GET CHARACTERS: exactly ICBLL/H bytes (length 0: one byte in A).
.proc CioGetChars
        jsr     CheckRead
        bcs     fin
        jsr     LengthZero
        beq     CioSingleGet
loop:   ldy     #4
        jsr     CallHandler
        cpy     #$80
        bcs     fin
        sta     CIOCHR
        jsr     StoreByte
        jsr     LengthZero
        bne     loop
        ldy     #ST_OK
fin:    jmp     CioFinish
.endproc

; PUT RECORD: bytes until an EOL has gone out or the length is used up;
; then an EOL is added.
.proc CioPutRecord
        jsr     CheckWrite
        bcs     fin
        jsr     LengthZero
        beq     CioSinglePut
loop:   ldy     #0
        lda     (ICBALZ),y
        sta     CIOCHR
        ldy     #6
        jsr     CallHandler
        cpy     #$80
        bcs     fin
        jsr     NextByte
        lda     CIOCHR
        cmp     #EOL
        beq     ok
        jsr     LengthZero
        bne     loop
        lda     #EOL
        ldy     #6
        jsr     CallHandler
        jmp     CioFinish
ok:     ldy     #ST_OK
fin:    jmp     CioFinish
.endproc

; One byte from A through PUT (length 0).
.proc CioSinglePut
        lda     CIOCHR
        ldy     #6
        jsr     CallHandler
        jmp     CioFinish
.endproc

; PUT CHARACTERS: exactly ICBLL/H bytes (length 0: the byte in A).
.proc CioPutChars
        jsr     CheckWrite
        bcs     fin
        jsr     LengthZero
        beq     CioSinglePut
loop:   ldy     #0
        lda     (ICBALZ),y
        ldy     #6
        jsr     CallHandler
        cpy     #$80
        bcs     fin
        jsr     NextByte
        jsr     LengthZero
        bne     loop
        ldy     #ST_OK
fin:    jmp     CioFinish
.endproc

; OPEN: channel must be free; device letter and unit from the name.
.proc CioOpen
        ldy     ICHIDZ
        cpy     #$FF
        beq     free
        ldy     #ST_PRVOPN
        jmp     CioFinish
free:   jsr     FindDevice
        bcc     found
        ldy     #ST_NONDEV
        jmp     CioFinish
found:  ldy     #0
        jsr     CallHandler
        cpy     #$80
        bcs     fail
        sty     CIOTMP
        ; fast PUT entry for BASIC: the handler's PUT entry (address - 1)
        jsr     HandlerTable
        ldx     ICIDNO
        ldy     #6
        lda     (ICSPRZ),y
        sta     ICPTL,x
        iny
        lda     (ICSPRZ),y
        sta     ICPTH,x
        ldy     CIOTMP
        jmp     CioFinish
fail:   lda     #$FF
        sta     ICHIDZ
        jmp     CioFinish
.endproc

; CLOSE: closing a free channel succeeds.
.proc CioClose
        ldy     ICHIDZ
        cpy     #$FF
        bne     open
        ldy     #ST_OK
        jmp     CioFinish
open:   ldy     #2
        jsr     CallHandler
        sty     CIOTMP
        lda     #$FF
        sta     ICHIDZ
        ldx     ICIDNO
        lda     #<(CioNotOpen-1)
        sta     ICPTL,x
        lda     #>(CioNotOpen-1)
        sta     ICPTH,x
        ldy     CIOTMP
        jmp     CioFinish
.endproc

; STATUS or SPECIAL on a closed channel: the device named at ICBAL/H is
; used for this one call.
.proc CioTemporary
        jsr     FindDevice
        bcc     found
        ldy     #ST_NONDEV
        jmp     CioFinish
found:  ldy     #8
        lda     ICCOMZ
        cmp     #CMD_STATUS
        beq     call
        ldy     #10
call:   jsr     CallHandler
        lda     #$FF
        sta     ICHIDZ
        jmp     CioFinish
.endproc

; End of every CIO call with the status in Y: the IOCB gets the channel,
; status and (for transfers) the byte count; A = data byte, X = IOCB.
.proc CioFinish
        sty     ICSTAZ
        lda     #0
        sta     CIOBLK
        ldx     ICIDNO
        lda     ICHIDZ
        sta     ICHID,x
        lda     ICDNOZ
        sta     ICDNO,x
        tya
        sta     ICSTA,x
        lda     ICCOMZ
        cmp     #4
        bcc     nocount
        cmp     #CMD_CLOSE
        bcs     nocount
        lda     CIOCNT
        sta     ICBLL,x
        lda     CIOCNT+1
        sta     ICBLH,x
nocount:
        lda     CIOCHR
        ldy     ICSTAZ          ; N and Z from the status
        rts
.endproc

; Calls handler entry Y (0 OPEN, 2 CLOSE, 4 GET, 6 PUT, 8 STATUS,
; 10 SPECIAL) of the channel's device with A for PUT and X = IOCB index.
.proc CallHandler
        sta     CIOPUT
        jsr     HandlerTable
        iny
        lda     (ICSPRZ),y
        pha
        dey
        lda     (ICSPRZ),y
        pha
        lda     CIOPUT
        ldx     ICIDNO
        rts                     ; into the handler; its RTS returns to our caller
.endproc

; ICSPRZ = vector table of the device ICHIDZ. Y kept.
.proc HandlerTable
        ldx     ICHIDZ
        lda     HATABS+1,x
        sta     ICSPRZ
        lda     HATABS+2,x
        sta     ICSPRZ+1
        rts
.endproc

; Device letter (and unit digit) from the name at ICBALZ: ICHIDZ = HATABS
; offset, ICDNOZ = unit (1 without a digit). C set: no such device.
.proc FindDevice
        ldy     #0
        lda     (ICBALZ),y
        beq     none
        sta     CIOTMP
        iny
        lda     (ICBALZ),y
        cmp     #'1'
        bcc     one
        cmp     #'9'+1
        bcs     one
        and     #$0F
        bne     unit
one:    lda     #1
unit:   sta     ICDNOZ
        ldx     #HATABS_LAST
search: lda     HATABS,x
        cmp     CIOTMP
        beq     found
        dex
        dex
        dex
        bpl     search
none:   sec
        rts
found:  stx     ICHIDZ
        clc
        rts
.endproc

; C set with Y = 131 when the channel was not opened for reading.
.proc CheckRead
        lda     ICAX1Z
        and     #$04
        bne     ok
        ldy     #ST_WRONLY
        sec
        rts
ok:     clc
        rts
.endproc

; C set with Y = 135 when the channel was not opened for writing.
.proc CheckWrite
        lda     ICAX1Z
        and     #$08
        bne     ok
        ldy     #ST_RDONLY
        sec
        rts
ok:     clc
        rts
.endproc

; Z set when no bytes are left (ICBLLZ/ICBLHZ = 0).
.proc LengthZero
        lda     ICBLLZ
        ora     ICBLLZ+1
        rts
.endproc

; Stores CIOCHR at the buffer pointer, then NextByte.
.proc StoreByte
        ldy     #0
        lda     CIOCHR
        sta     (ICBALZ),y
        ; fall into NextByte
.endproc
; Buffer pointer + 1, count + 1, length - 1.
.proc NextByte
        inc     ICBALZ
        bne     p
        inc     ICBALZ+1
p:      inc     CIOCNT
        bne     c
        inc     CIOCNT+1
c:      lda     ICBLLZ
        bne     l
        dec     ICBLLZ+1
l:      dec     ICBLLZ
        rts
.endproc
