; SIO: serial bus transfers through POKEY, driven by its interrupts, and
; the resident disk handler DSKINV on top.
;
; One operation: command frame (device, command, aux1, aux2, checksum) with
; the PIA command line low; the device answers ACK $41 or NAK $4E; for
; writes a data frame follows, answered by ACK; then COMPLETE $43 (or ERROR
; $45) and, for reads, the data frame with its checksum. Checksum: 8-bit
; sum with the carry added back after every byte.
;
; Timing of the drive on this machine (CPU cycles): every SEROUT byte is
; followed by an "output needed" IRQ 900 later; 1 500 after a valid frame's
; last byte "output finished"; 3 000 after it the first "input ready"; then
; one every 900 cycles after each SERIN read. ACK, COMPLETE and data come as
; one stream, so the receive side is one interrupt-driven state machine and
; input-ready stays enabled for the whole operation (an input-ready event
; that finds its IRQEN bit clear is lost). A refused read is answered by a
; lone NAK; a status request with no disk gets no answer at all.
;
; Time-outs use system timer 1 (counted in VBI stage 1, which runs even
; while CRITIC is set): ACK 2 VBIs, a data frame going out DATA_TIMEOUT,
; COMPLETE DTIMLO x 64 VBIs.
; Tries: 14 command frames per device attempt, 2 device attempts.
; DSTATS/Y results: 1 done, 128 BREAK, 138 time-out, 139 NAK (or an
; unexpected answer), 143 data checksum wrong, 144 device ERROR.

ACK_TIMEOUT  = 2                ; VBIs
; A data frame out takes 900 cycles a byte on this machine's drive (and
; about as long at the bus's 19 200 bit/s): a 128-byte sector 3.3 VBIs, the
; largest sector the drive takes (1 021 bytes) 26.
DATA_TIMEOUT = 32               ; VBIs for a data frame to go out
CMD_TRIES    = 13               ; retries after the first command frame
DEV_TRIES    = 1                ; retries of the whole operation

; Receive states (RSTATE)
RS_IDLE     = 0                 ; bytes are read and dropped
RS_ACK      = 1                 ; acknowledge of the command frame
RS_COMPLETE = 2                 ; COMPLETE / ERROR byte
RS_DATA     = 3                 ; data frame bytes
RS_CHECK    = 4                 ; data frame checksum
RS_DATAACK  = 5                 ; acknowledge of a data frame we sent

.segment "CODE"

; SIOINV: serial interrupts off, receive side idle.
.proc SioInit
        lda     #RS_IDLE
        sta     RSTATE
        lda     POKMSK
        and     #$C7
        sta     POKMSK
        sta     IRQEN
        lda     #$3C
        sta     PBCTL           ; command line high
        rts
.endproc

; DISKIV: sector length and format time-out defaults.
.proc DiskInit
        lda     #$80
        sta     DSCTLN
        lda     #0
        sta     DSCTLN+1
        lda     #$A0
        sta     DSKTIM
        rts
.endproc

; SIOV: DCB in ($0300-$030B), DSTATS and Y out (N flag from Y).
.proc Sio
        tsx
        stx     STACKP
        lda     #1
        sta     CRITIC
        lda     #<SioTimeout
        sta     CDTMA1
        lda     #>SioTimeout
        sta     CDTMA1+1
        lda     DDEVIC
        clc
        adc     DUNIT
        sec
        sbc     #1
        sta     CDEVIC
        lda     DCOMND
        sta     CCOMND
        lda     DAUX1
        sta     CAUX1
        lda     DAUX2
        sta     CAUX2
        ; input ready on for the whole operation, receiver idle
        lda     #RS_IDLE
        sta     RSTATE
        lda     POKMSK
        ora     #$20
        sta     POKMSK
        sta     IRQEN
        lda     #DEV_TRIES
        sta     DRETRY
device: lda     #CMD_TRIES
        sta     CRETRY
command:
        ; --- command frame
        lda     #$34
        sta     PBCTL           ; command line low
        lda     #<CDEVIC
        sta     BUFRLO
        lda     #>CDEVIC
        sta     BUFRHI
        lda     #<(CDEVIC+4)
        sta     BFENLO
        lda     #>(CDEVIC+4)
        sta     BFENHI
        lda     #RS_ACK
        jsr     SendFrame
        ldy     #ACK_TIMEOUT+1
        jsr     WaitSent
        lda     #$3C
        sta     PBCTL           ; command line high again
        bcs     nocmdack
        ; --- acknowledge
        ldx     #0
        ldy     #ACK_TIMEOUT
        jsr     StartTimer
waitack:
        jsr     CheckBreak
        bcs     brkack
        lda     ACKRCV
        bne     gotack
        lda     TIMFLG
        bne     waitack
        jmp     nocmdack
brkack: jmp     fail
nocmdack:
        lda     #ST_TIMEOUT
        bne     retrycmd
gotack: lda     SIOACK
        cmp     #$41
        beq     acked
        lda     #ST_NAK
retrycmd:
        sta     STATUS
        dec     CRETRY
        bmi     retrydev
        jmp     command
acked:
        ; --- data frame out (write commands)
        bit     DSTATS
        bpl     nowrite
        jsr     DataBuffer
        lda     #RS_DATAACK
        jsr     SendFrame
        ldy     #DATA_TIMEOUT
        jsr     WaitSent
        bcs     timeout
nowrite:
        ; --- COMPLETE (and the data frame for reads)
        lda     DTIMLO
        lsr     a
        lsr     a
        tax                     ; high byte of DTIMLO x 64
        lda     DTIMLO
        ror     a
        ror     a
        ror     a
        and     #$C0
        tay                     ; low byte
        bne     settimer
        cpx     #0
        bne     settimer
        iny                     ; DTIMLO 0: as short as possible
settimer:
        jsr     StartTimer
waitdone:
        jsr     CheckBreak
        bcs     fail
        lda     RECVDN
        bne     received
        lda     TIMFLG
        bne     waitdone
timeout:
        lda     #ST_TIMEOUT
        bne     devfail
received:
        lda     SIOACK
        cmp     #$41
        bne     nak
        lda     SIOCMPL
        cmp     #$43
        beq     complete
        cmp     #$45
        bne     nak
        lda     #ST_DEVERR
        bne     devfail
nak:    lda     #ST_NAK
        bne     devfail
complete:
        bit     DSTATS
        bvc     ok
        lda     SIOCSOK
        bne     ok
        lda     #ST_CHKSUM
devfail:
        sta     STATUS
retrydev:
        dec     DRETRY
        bmi     fail
        jmp     device
ok:     lda     #ST_OK
        sta     STATUS
fail:   ; STATUS holds the result
        lda     #RS_IDLE
        sta     RSTATE
        lda     POKMSK
        and     #$C7            ; serial interrupts off
        sta     POKMSK
        sta     IRQEN
        lda     #0
        sta     CRITIC
        ldx     #0
        ldy     #0
        jsr     StartTimer      ; timer 1 stopped
        lda     #$3C
        sta     PBCTL
        ldy     STATUS
        sty     DSTATS
        rts
.endproc

; C set (STATUS = 128) when BREAK was pressed.
.proc CheckBreak
        lda     BRKKEY
        bne     no
        lda     #$FF
        sta     BRKKEY
        lda     #ST_BREAK
        sta     STATUS
        sec
        rts
no:     clc
        rts
.endproc

; System timer 1 = X (high), Y (low) VBIs; TIMFLG = 1 until it expires.
; The VBI may come between the stores: the low byte is zeroed first and
; written last, so it never sees a value that expires at once.
.proc StartTimer
        lda     #1
        sta     TIMFLG
        lda     #0
        sta     CDTMV1
        stx     CDTMV1+1
        sty     CDTMV1
        rts
.endproc

; CDTMA1 during SIO: the time-out came.
SioTimeout:
        lda     #0
        sta     TIMFLG
        rts

; BUFRLO/HI .. BFENLO/HI = the DCB's data buffer.
.proc DataBuffer
        lda     DBUFLO
        sta     BUFRLO
        clc
        adc     DBYTLO
        sta     BFENLO
        lda     DBUFHI
        sta     BUFRHI
        adc     DBYTHI
        sta     BFENHI
        rts
.endproc

; Starts sending the bytes BUFRLO..BFENLO-1 and their checksum: the first
; byte goes out here, the rest from the output-needed interrupt. A = the
; receive state to enter once the checksum byte has gone out.
.proc SendFrame
        sta     NEXTRS
        lda     #0
        sta     XMTDON
        sta     CHKSNT
        sta     ACKRCV
        sta     RECVDN
        sta     SIOCSOK
        sta     SIOACK
        sta     SIOCMPL
        ldy     #0
        lda     (BUFRLO),y
        sta     CHKSUM
        inc     BUFRLO
        bne     send
        inc     BUFRHI
send:   pha
        php
        sei
        lda     POKMSK
        ora     #$10            ; output needed
        and     #$F7            ; output finished comes after the checksum
        sta     POKMSK
        sta     IRQEN
        plp
        pla
        sta     SEROUT
        rts
.endproc

; Waits for "output finished", at most Y VBIs. C set on time-out.
.proc WaitSent
        ldx     #0
        jsr     StartTimer
wait:   lda     XMTDON
        bne     sent
        lda     TIMFLG
        bne     wait
        sec
        rts
sent:   clc
        rts
.endproc

; VSEROR: the next byte of the frame, then the checksum. The event after
; the checksum byte only turns the interrupt off.
.proc SioSeror
        tya
        pha
        lda     CHKSNT
        bne     after
        lda     BUFRHI
        cmp     BFENHI
        bne     data
        lda     BUFRLO
        cmp     BFENLO
        bne     data
        ; all data bytes gone: the checksum, then expect the answer
        lda     CHKSUM
        sta     SEROUT
        lda     #$FF
        sta     CHKSNT
        lda     NEXTRS
        sta     RSTATE
        lda     POKMSK
        ora     #$08            ; output finished
        sta     POKMSK
        sta     IRQEN
        jmp     exit
data:   ldy     #0
        lda     (BUFRLO),y
        sta     SEROUT
        clc
        adc     CHKSUM
        adc     #0
        sta     CHKSUM
        inc     BUFRLO
        bne     exit
        inc     BUFRHI
        jmp     exit
after:  lda     POKMSK
        and     #$EF
        sta     POKMSK
        sta     IRQEN
exit:   pla
        tay
        pla
        rti
.endproc

; VSEROC: the frame has gone out; a level condition, so it is turned off.
.proc SioSeroc
        lda     #$FF
        sta     XMTDON
        lda     POKMSK
        and     #$F7
        sta     POKMSK
        sta     IRQEN
        pla
        rti
.endproc

; VSERIN: one received byte, handled by the receive state.
.proc SioSerin
        tya
        pha
        lda     SERIN           ; every read lets the drive send the next byte
        sta     SKRES
        ldy     RSTATE
        cpy     #RS_ACK
        beq     ack
        cpy     #RS_DATAACK
        beq     dataack
        cpy     #RS_COMPLETE
        beq     complete
        cpy     #RS_DATA
        beq     data
        cpy     #RS_CHECK
        beq     check
        jmp     exit            ; idle: dropped
ack:    sta     SIOACK
        lda     #$FF
        sta     ACKRCV
        lda     SIOACK
        cmp     #$41
        bne     idle
        bit     DSTATS          ; write: the data frame comes first
        bmi     idle
        lda     #RS_COMPLETE
        sta     RSTATE
        jmp     exit
dataack:
        sta     SIOACK
        cmp     #$41
        bne     done
        lda     #RS_COMPLETE
        sta     RSTATE
        jmp     exit
complete:
        sta     SIOCMPL
        bit     DSTATS
        bvc     done            ; no data frame expected
        cmp     #$43
        beq     frame
        cmp     #$45
        bne     done
frame:  jsr     DataBuffer
        lda     #0
        sta     CHKSUM
        lda     #RS_DATA
        sta     RSTATE
        lda     DBYTLO
        ora     DBYTHI
        bne     exit
        lda     #RS_CHECK
        sta     RSTATE
        jmp     exit
data:   ldy     #0
        sta     (BUFRLO),y
        clc
        adc     CHKSUM
        adc     #0
        sta     CHKSUM
        inc     BUFRLO
        bne     same
        inc     BUFRHI
same:   lda     BUFRLO
        cmp     BFENLO
        bne     exit
        lda     BUFRHI
        cmp     BFENHI
        bne     exit
        lda     #RS_CHECK
        sta     RSTATE
        jmp     exit
check:  cmp     CHKSUM
        bne     bad
        lda     #$FF
        sta     SIOCSOK
bad:
done:   lda     #$FF
        sta     RECVDN
idle:   lda     #RS_IDLE
        sta     RSTATE
exit:   pla
        tay
        pla
        rti
.endproc

; DSKINV: one sector operation (or status) of the disk drive DUNIT.
; Sector commands move DSCTLN bytes, except sectors 1-3, which are always
; 128 bytes long; STATUS fills DVSTAT and refreshes DSKTIM.
.proc DskInv
        lda     #$31
        sta     DDEVIC
        lda     #7              ; COMPLETE time-out: 7 x 64 VBIs
        sta     DTIMLO
        lda     DCOMND
        cmp     #$53
        bne     sector
        lda     #<DVSTAT
        sta     DBUFLO
        lda     #>DVSTAT
        sta     DBUFHI
        lda     #4
        sta     DBYTLO
        lda     #0
        sta     DBYTHI
        lda     #$40
        bne     go
sector: lda     DSCTLN
        sta     DBYTLO
        lda     DSCTLN+1
        sta     DBYTHI
        lda     DAUX2
        bne     long
        lda     DAUX1
        cmp     #4
        bcs     long
        lda     #128
        sta     DBYTLO
        lda     #0
        sta     DBYTHI
long:   lda     DCOMND
        cmp     #$21            ; format: the drive's own time-out
        bne     notfmt
        lda     DSKTIM
        sta     DTIMLO
        lda     #$40
        bne     go
notfmt: cmp     #$50
        beq     write
        cmp     #$57
        beq     write
        lda     #$40
        bne     go
write:  lda     #$80
go:     sta     DSTATS
        jsr     SIOV
        bmi     done
        lda     DCOMND
        cmp     #$53
        bne     done
        lda     DVSTAT+2
        sta     DSKTIM
done:   ldy     DSTATS
        rts
.endproc
