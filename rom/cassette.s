; C:, the cassette recorder: records of 128 data bytes through POKEY's
; serial port at 600 bit/s, the PIA's CA2 line (PACTL bit 3 = 0) running
; the motor.
;
; A record on tape: $55 $55 (speed bytes), the control byte, 128 data bytes,
; the checksum of the 131 before it (the serial bus's sum). Control $FC: a
; full record; $FA: a partial one, its last data byte the count of valid
; bytes, and the next record is the end; $FE: the end of the file.
;
; Reading: the motor runs while one record comes in (the receive interrupt
; stores it in CASBUF, waiting for the two speed bytes first) and stops
; after it; GET hands its bytes out one by one. Writing: PUT fills CASBUF;
; each full record, and at CLOSE the partial one and the end record, goes
; out from the output-needed interrupt in two-tone mode after its gap with
; the motor running: 3 s before the first record and between records, a
; quarter second between them when OPEN's ICAX2 bit 7 asks for short gaps
; (CSAVE). The tape is always playing: there is no PLAY or RECORD prompt.
;
; Variables: CASBUF $03FD-$047F (the record without its checksum), WMODE
; ($80 writing), BLIM (valid bytes of the record read), and the unused
; cassette and baud-rate cells of page three.

CASPTR  = TEMP3                 ; next byte of CASBUF's data
CASIDX  = SAVIO                 ; record byte being received or sent
CASEOF  = CASFLG                ; non-zero once the end record was read
CASSUM  = TEMP1                 ; the record's checksum
CASDONE = TEMP2                 ; non-zero once the whole record moved
CASGAP  = TIMER2                ; VBIs of the gap before the next record written

CAS_RECORD   = 131              ; CASBUF bytes of a record
CAS_TIMEOUT  = 3000             ; VBIs a record may take to come (60 s on PAL)
CAS_LEADER   = 150              ; VBIs of mark before a file's first record (3 s,
                                ; shorter than the 20 s a recorder of the time wrote)
CAS_LONGGAP  = 150              ; between records
CAS_SHORTGAP = 13               ; with short gaps
PACTL_MOTOR  = $34              ; CA2 low: motor on
PACTL_STOP   = $3C

; C:'s handler table, as at CASETV_TAB: the machine copies it there when a
; cassette recorder is attached (devices/cassette.h); without one C: is
; absent, as before.
.segment "CASVEC"
        .word   CasOpen-1, CasClose-1, CasGet-1, CasPut-1
        .word   JustOk-1, NoFunction-1

.segment "CASCODE"

; OPEN: ICAX1 4 read, 8 write.
.proc CasOpen
        lda     #0
        sta     CASPTR
        sta     CASEOF
        sta     BLIM
        sta     WMODE
        lda     ICAX1Z
        and     #$0C
        cmp     #4
        beq     ok
        cmp     #8
        bne     bad
        lda     #$80
        sta     WMODE
        lda     #CAS_LEADER
        sta     CASGAP
ok:     ldy     #ST_OK
        rts
bad:    ldy     #ST_BADMOD
        rts
.endproc

; GET: the next byte of the file in A.
.proc CasGet
        lda     CASEOF
        bne     eof
        ldx     CASPTR
        cpx     BLIM
        bcc     have
        jsr     CasReadRecord
        bmi     done
        ldx     #128
        lda     CASBUF+2
        cmp     #$FC
        beq     limit
        cmp     #$FE
        beq     atend
        ldx     CASBUF+CAS_RECORD-1 ; $FA: the count in the last data byte
        cmp     #$FA
        beq     limit
        ldy     #ST_CHKSUM      ; not a record of a file
        rts
limit:  stx     BLIM
        ldx     #0
        stx     CASPTR
        beq     CasGet
have:   lda     CASBUF+3,x
        inc     CASPTR
        ldy     #ST_OK
done:   rts
atend:  sta     CASEOF
eof:    ldy     #ST_EOF
        rts
.endproc




; POKEY's channels 3+4 joined at 600 bit/s (AUDF3/4 = $05CC), the motor on,
; the system timer 1 at X/Y VBIs, and A = the IRQEN bit of the transfer;
; the interrupt's vector (VSERIN or VSEROR, at VECTOR) is CasSerin/CasSeror.
.proc CasStart
        pha
        lda     #0
        sta     CASIDX
        sta     CASDONE
        lda     #<SioTimeout
        sta     CDTMA1
        lda     #>SioTimeout
        sta     CDTMA1+1
        jsr     StartTimer
        lda     #$CC
        sta     AUDF3
        lda     #$05
        sta     AUDF4
        lda     #$28
        sta     AUDCTL
        lda     #PACTL_MOTOR
        sta     PACTL
        pla
        sei
        ora     POKMSK
        sta     POKMSK
        sta     IRQEN
        cli
        rts
.endproc

; Waits for CASDONE: Y = ST_OK, or ST_TIMEOUT, ST_BREAK; then the motor and
; the serial interrupts off and the vectors back.
.proc CasWait
wait:   jsr     CheckBreak
        bcs     broke
        lda     CASDONE
        bne     ok
        lda     TIMFLG
        bne     wait
        ldy     #ST_TIMEOUT
        bne     stop
broke:  ldy     #ST_BREAK
        bne     stop
ok:     ldy     #ST_OK
stop:   lda     #PACTL_STOP
        sta     PACTL
        sei
        lda     POKMSK
        and     #$C7
        sta     POKMSK
        sta     IRQEN
        lda     #<SioSerin
        sta     VSERIN
        lda     #>SioSerin
        sta     VSERIN+1
        lda     #<SioSeror
        sta     VSEROR
        lda     #>SioSeror
        sta     VSEROR+1
        cli
        lda     SSKCTL
        sta     SKCTL
        lda     #0
        sta     AUDCTL
        ; two VBIs with the motor stopped, so that the deck, which looks at
        ; the motor line once a frame, stops the tape between records
        ldx     #2
vbi:    lda     RTCLOK+2
same:   cmp     RTCLOK+2
        beq     same
        dex
        bne     vbi
        cpy     #0
        rts
.endproc

; One record into CASBUF, its checksum checked. Y = status (N set on error).
.proc CasReadRecord
        sei
        lda     #<CasSerin
        sta     VSERIN
        lda     #>CasSerin
        sta     VSERIN+1
        cli
        ldx     #>CAS_TIMEOUT
        ldy     #<CAS_TIMEOUT
        lda     #$20
        jsr     CasStart
        jsr     CasWait
        bmi     done
        jsr     CasChecksum
        cmp     CASSUM
        beq     done
        ldy     #ST_CHKSUM
done:   rts
.endproc



; The writing side, where the ROM has room.
.segment "CASWRITE"
; PUT: A into the record; a full record goes out.
.proc CasPut
        ldx     CASPTR
        sta     CASBUF+3,x
        inx
        stx     CASPTR
        ldy     #ST_OK
        cpx     #128
        bcc     done
        lda     #$FC
        jsr     CasWriteRecord
done:   rts
.endproc

; CLOSE: a file being written gets its partial record and its end record.
.proc CasClose
        ldy     #ST_OK
        bit     WMODE
        bpl     done
        lda     CASPTR
        beq     last
        sta     CASBUF+CAS_RECORD-1
        lda     #$FA
        jsr     CasWriteRecord
        bmi     done
last:   ldx     #127
        lda     #0
clear:  sta     CASBUF+3,x
        dex
        bpl     clear
        lda     #$FE
        jsr     CasWriteRecord
done:   lda     #0
        sta     WMODE
        rts
.endproc

.segment "CASHIGH"
; CASBUF's record out with control byte A after its gap. Y = status.
.proc CasWriteRecord
        sta     CASBUF+2
        lda     #$55
        sta     CASBUF
        sta     CASBUF+1
        jsr     CasChecksum
        sta     CASSUM
        lda     #0
        sta     CASPTR
        ; the gap: mark tone with the motor running
        lda     #5              ; tones: AUDF1 5327 Hz, AUDF2 3995 Hz
        sta     AUDF1
        lda     #7
        sta     AUDF2
        lda     SSKCTL
        ora     #$08            ; two-tone
        sta     SKCTL
        ldx     #0
        ldy     CASGAP
        lda     #0
        jsr     CasStart
gap:    lda     TIMFLG
        bne     gap
        lda     #CAS_LONGGAP
        bit     ICAX2Z
        bpl     long
        lda     #CAS_SHORTGAP
long:   sta     CASGAP
        ; the bytes, from the output-needed interrupt
        ldx     #>CAS_TIMEOUT
        ldy     #<CAS_TIMEOUT
        jsr     StartTimer
        sei
        lda     #<CasSeror
        sta     VSEROR
        lda     #>CasSeror
        sta     VSEROR+1
        lda     POKMSK
        ora     #$10
        sta     POKMSK
        sta     IRQEN
        lda     #1
        sta     CASIDX
        lda     CASBUF
        sta     SEROUT
        cli
        jmp     CasWait
.endproc

.segment "CASTOP"
; VSEROR while writing: the next byte of the record, then its checksum.
.proc CasSeror
        tya
        pha
        ldy     CASIDX
        cpy     #CAS_RECORD
        bcc     data
        bne     sent
        lda     CASSUM
        bcs     send
data:   lda     CASBUF,y
send:   sta     SEROUT
        inc     CASIDX
        bne     exit
sent:   lda     #$FF
        sta     CASDONE
exit:   pla
        tay
        pla
        rti
.endproc

; The receive side, in the room after the floating-point package.
.segment "CASHIGH"

; VSERIN while reading: the two speed bytes, then the record and its sum.
.proc CasSerin
        tya
        pha
        lda     SERIN
        ldy     CASIDX
        cpy     #2
        bcs     body
        cmp     #$55
        beq     keep
        ldy     #0              ; not a speed byte: wait for them again
        sty     CASIDX
        beq     exit
body:   cpy     #CAS_RECORD
        bcc     keep
        bne     exit            ; after the record: dropped
        sta     CASSUM
        inc     CASIDX
        lda     #$FF
        sta     CASDONE
        bne     exit
keep:   sta     CASBUF,y
        inc     CASIDX
exit:   pla
        tay
        pla
        rti
.endproc

; A = the checksum of CASBUF's record.
.proc CasChecksum
        ldx     #0
        txa
loop:   clc
        adc     CASBUF,x
        adc     #0
        inx
        cpx     #CAS_RECORD
        bne     loop
        rts
.endproc
