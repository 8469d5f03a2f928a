; P: the printer handler, over the serial bus to the printer (device $40).
;
; PUT collects characters in PRNBUF, PBPNT the next place; an EOL, or a
; full record of PBUFSZ = 40 characters, sends the record (command 'W',
; aux1 'N' for normal print) with the rest of it filled with spaces, the
; EOL kept in it. CLOSE sends a line begun and not ended the same way.
; OPEN and STATUS ask the printer's status (command 'S', four bytes into
; DVSTAT), so that OPEN without a printer answers 138 at once. Y = the
; status of the bus (SIOV's), with N set from it; X is kept.

PRINTER_DEVICE  = $40
PRINT_RECORD    = 40            ; normal print: 40 characters a record
; TODO(verify): the mode's byte: the OS manual puts it in aux2, a
; developer's account of what the OS sends in aux1; both are set here.
; Whether the EOL itself stays in the record is not known either: it is kept.
PRINT_NORMAL    = 'N'
PRINT_TIMEOUT   = 30            ; DTIMLO: seconds the printer may take
PRINT_WRITE     = 'W'
PRINT_STATUS    = 'S'
PRINT_DATA_IN   = $40           ; DSTATS: a data frame in
PRINT_DATA_OUT  = $80           ; DSTATS: a data frame out

.segment "PCODE"

PrinterInit = JustRts

.proc PrinterOpen
        lda     #0
        sta     PBPNT
        lda     #PRINT_RECORD
        sta     PBUFSZ
        jmp     PrinterStatus
.endproc

; A = the character.
.proc PrinterPut
        ldy     PBPNT
        sta     PRNBUF,y
        iny
        sty     PBPNT
        cmp     #EOL
        beq     send
        cpy     PBUFSZ
        bcs     send
        ldy     #ST_OK
        rts
send:   jmp     PrinterSend
.endproc

.proc PrinterClose
        lda     PBPNT
        beq     done
        jmp     PrinterSend
done:   ldy     #ST_OK
        rts
.endproc

.proc PrinterStatus
        lda     #PRINT_STATUS
        sta     DCOMND
        lda     #PRINT_DATA_IN
        sta     DSTATS
        lda     #<DVSTAT
        sta     DBUFLO
        lda     #>DVSTAT
        sta     DBUFHI
        lda     #4
        jmp     PrinterSio
.endproc

; The record in PRNBUF, filled up with spaces, to the printer.
.proc PrinterSend
        ldy     PBPNT
        lda     #' '
pad:    cpy     PBUFSZ
        bcs     full
        sta     PRNBUF,y
        iny
        bne     pad
full:   lda     #0
        sta     PBPNT
        lda     #PRINT_WRITE
        sta     DCOMND
        lda     #PRINT_DATA_OUT
        sta     DSTATS
        lda     #<PRNBUF
        sta     DBUFLO
        lda     #>PRNBUF
        sta     DBUFHI
        lda     PBUFSZ
        jmp     PrinterSio
.endproc

; The command set up in DCOMND, DSTATS and DBUF, A bytes, to the printer.
.proc PrinterSio
        sta     DBYTLO
        lda     #0
        sta     DBYTHI
        lda     #PRINT_NORMAL
        sta     DAUX2
        lda     #PRINTER_DEVICE
        sta     DDEVIC
        lda     #1
        sta     DUNIT
        lda     #PRINT_NORMAL
        sta     DAUX1
        lda     #PRINT_TIMEOUT
        sta     DTIMLO
        txa
        pha
        jsr     SIOV
        pla
        tax
        ldy     DSTATS
        rts
.endproc
