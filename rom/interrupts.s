; Interrupts: NMI dispatch (display-list interrupt, vertical blank), the two
; VBI stages, SETVBV, the IRQ dispatcher, keyboard and BREAK routines.
;
; Processor rules this relies on: interrupt entry never clears D (every
; handler that computes does CLD); the pushed B bit is a real register bit
; (PHP and interrupt entries push it as it stands; a BRK pushes it as it
; was before), so BRK is only assumed when no chip source is pending, and
; never from the pushed bit; a BRK with I set becomes a waiting IRQ.
;
; Machine facts: the VBI NMI comes at the first cycle of line 249 with NMIST
; bit 6 set until NMIRES; the DLI bit (NMIST bit 7) is cleared at the end of
; each scan line, so a DLI served late shows neither bit. Every POKEY event
; is one IRQ request; a pending IRQST bit (0) stays until IRQEN is written
; with that bit 0. 50 VBIs per second (PAL).

.segment "CODE"

; --- NMI -----------------------------------------------------------------
; Bit 7 set: DLI. Else bit 6 set: VBI. Else (a DLI seen late): DLI.
.proc Nmi
        bit     NMIST
        bpl     notdli
dli:    jmp     (VDSLST)
notdli: bvc     dli
        cld
        pha
        txa
        pha
        tya
        pha
        sta     NMIRES
        jmp     (VVBLKI)
.endproc

; --- VBI stage 1 (SYSVBV) ---------------------------------------------------
; Clock, attract mode, system timer 1; then stage 2 unless critical:
; CRITIC non-zero, or the VBI interrupted code running with I set (the
; status byte pushed by the NMI is at $0104+S after the three pushes).
.proc SysVbi
        inc     RTCLOK+2
        bne     clock
        inc     RTCLOK+1
        bne     clock
        inc     RTCLOK
clock:
        ; attract: ATRACT counts every 256 frames; from $80 it is held at $FE
        lda     RTCLOK+2
        bne     attract
        inc     ATRACT
        lda     ATRACT
        bpl     attract
        lda     #$FE
        sta     ATRACT
attract:
        lda     #$FE
        ldx     #0
        ldy     ATRACT
        bpl     normal
        lda     #$F6
        ldx     RTCLOK+1
normal: sta     DRKMSK
        stx     COLRSH
        ; system timer 1 (SIO time-outs)
        ldx     #0
        jsr     CountDown
        bne     t1
        jsr     CallCdtma1
t1:
        lda     CRITIC
        bne     exit
        tsx
        lda     $0104,x
        and     #$04
        bne     exit
        jmp     Vbi2
exit:   jmp     XitVbi
.endproc

; Counts down system timer X/2+1 (X = 0, 2, 4, 6, 8). Returns Z set when it
; has just reached 0 (it was running before).
.proc CountDown
        lda     CDTMV1,x
        ora     CDTMV1+1,x
        beq     idle
        lda     CDTMV1,x
        bne     lo
        dec     CDTMV1+1,x
lo:     dec     CDTMV1,x
        lda     CDTMV1,x
        ora     CDTMV1+1,x
        rts
idle:   lda     #1              ; not running: Z clear
        rts
.endproc

CallCdtma1:
        jmp     (CDTMA1)
CallCdtma2:
        jmp     (CDTMA2)

; --- VBI stage 2 ------------------------------------------------------------
; Runs with IRQs enabled. Shadow registers to the chips (colours through the
; attract transform), timers 2-5, key repeat, controllers; then VVBLKD.
.proc Vbi2
        cli
        lda     SDLSTL
        sta     DLISTL
        lda     SDLSTH
        sta     DLISTH
        lda     SDMCTL
        sta     DMACTL
        lda     CHBAS
        sta     CHBASE
        lda     CHACT
        sta     CHACTL
        lda     GPRIOR
        sta     PRIOR
        ldx     #8
colour: lda     PCOLR0,x
        eor     COLRSH
        and     DRKMSK
        sta     COLPM0,x
        dex
        bpl     colour
        lda     PENH
        sta     LPENH
        lda     PENV
        sta     LPENV
        lda     #$08
        sta     CONSOL          ; speaker line idle
        ; timer 2 calls CDTMA2; timers 3-5 write 0 into their flags
        ldx     #2
        jsr     CountDown
        bne     t3
        jsr     CallCdtma2
t3:     ldx     #4
        jsr     CountDown
        bne     t4
        sta     CDTMF3
t4:     ldx     #6
        jsr     CountDown
        bne     t5
        sta     CDTMF4
t5:     ldx     #8
        jsr     CountDown
        bne     keys
        sta     CDTMF5
keys:
        ; debounce window
        lda     KEYDEL
        beq     repeat
        dec     KEYDEL
repeat:
        ; key repeat: SKSTAT bit 2 = 0 while a key is held
        lda     SKSTAT
        and     #$04
        bne     nokey
        lda     SRTIMR
        beq     controllers
        dec     SRTIMR
        bne     controllers
        lda     KEYREP
        sta     SRTIMR
        lda     KBCODE
        jsr     KeyFilter       ; C set: not a key for CH
        bcs     controllers
        sta     CH
        jmp     controllers
nokey:  lda     #0
        sta     SRTIMR
controllers:
        lda     PORTA
        tax
        and     #$0F
        sta     STICK0
        txa
        lsr     a
        lsr     a
        lsr     a
        lsr     a
        sta     STICK1
        ; paddle buttons share the joystick left/right lines: bits 2, 3, 6, 7
        txa
        lsr     a
        lsr     a
        tay
        and     #1
        sta     PTRIG0
        tya
        lsr     a
        and     #1
        sta     PTRIG1
        txa
        asl     a
        asl     a
        lda     #0
        rol     a
        sta     PTRIG2
        txa
        asl     a
        lda     #0
        rol     a
        sta     PTRIG3
        lda     TRIG0
        sta     STRIG0
        lda     TRIG1
        sta     STRIG1
        ldx     #7
pots:   lda     POT0,x
        sta     PADDL0,x
        dex
        bpl     pots
        sta     POTGO
        jmp     (VVBLKD)
.endproc

; --- XITVBV: leave the VBI ---------------------------------------------------
.proc XitVbi
        pla
        tay
        pla
        tax
        pla
        rti
.endproc

; --- SETVBV ------------------------------------------------------------------
; A = 1-5: system timer 1-5; 6: VVBLKI; 7: VVBLKD (other values: nothing).
; Y = low byte, X = high.
; The NMI cannot be masked, so both bytes are stored while the beam is on
; the display lines (VCOUNT below 120): the VBI comes at VCOUNT 124 and the
; store takes a few cycles. The caller's I flag is kept.
.proc SetVbv
        cmp     #8              ; only 1-7 name a vector or timer
        bcs     none
        cmp     #1
        bcc     none
        php
        sei
        asl     a
        stx     INTEMP
        tax
wait:   lda     VCOUNT
        cmp     #120
        bcs     wait
        tya
        sta     $0216,x         ; CDTMV1 = $0218 = $0216 + 2 x 1 ...
        lda     INTEMP
        sta     $0217,x
        ldx     INTEMP
        plp
none:   rts
.endproc

; --- INTINV: interrupt vectors and NMI enable --------------------------------
.proc IntInit
        ldx     #VecTableEnd-VecTable-1
vec:    lda     VecTable,x
        sta     $0200,x
        dex
        bpl     vec
        lda     #$40
        sta     NMIEN
        rts
.endproc

; --- IRQ ---------------------------------------------------------------------
; $FFFE: CLD, then through VIMIRQ. cc65's atarixl stubs also arrive here by
; an indirect jump after pushing a return address and a status byte.
.proc Irq
        cld
        jmp     (VIMIRQ)
.endproc

; One pending cause per entry (each chip event is its own request). A POKEY
; cause is pending when its bit is 0 in IRQST and 1 in POKMSK; it is
; acknowledged by writing IRQEN with the bit clear, then POKMSK again. The
; vector routine is entered with A on the stack and ends with PLA, RTI.
.macro IRQ_CASE bit, vector
        .local next
        lda     IRQPEND
        and     #bit
        beq     next
        lda     #<~bit
        and     POKMSK
        sta     IRQEN
        lda     POKMSK
        sta     IRQEN
        jmp     (vector)
next:
.endmacro

.proc IrqDispatch
        pha
        lda     IRQST
        eor     #$FF
        and     POKMSK
        sta     IRQPEND
        IRQ_CASE $10, VSEROR    ; serial output byte needed
        IRQ_CASE $20, VSERIN    ; serial input byte ready
        IRQ_CASE $08, VSEROC    ; serial output finished
        IRQ_CASE $01, VTIMR1
        IRQ_CASE $02, VTIMR2
        IRQ_CASE $04, VTIMR4
        IRQ_CASE $40, VKEYBD
        IRQ_CASE $80, BRKKY
        ; PIA lines (never raised by this machine, kept for completeness)
        bit     PACTL
        bpl     nopa
        lda     PORTA
        jmp     (VPRCED)
nopa:   bit     PBCTL
        bpl     nopb
        lda     PORTB
        jmp     (VINTER)
nopb:
        ; Last possibility: a BRK instruction. The pushed B bit cannot tell
        ; (it is the register bit as it stood before the BRK). Right after a
        ; BRK the live B bit is 1 and the byte before the return address is
        ; the BRK opcode. A BRK run with I set is only a waiting request,
        ; entered later elsewhere: like any entry with nothing pending, it
        ; simply returns.
        php
        pla
        and     #$10
        beq     none
        txa
        pha
        tya
        pha
        lda     ZPTR2
        pha
        lda     ZPTR2+1
        pha
        tsx                     ; ZPTR2 (2), Y, X, A, P, return address
        lda     $0107,x
        sec
        sbc     #1
        sta     ZPTR2
        lda     $0108,x
        sbc     #0
        sta     ZPTR2+1
        ldy     #0
        lda     (ZPTR2),y
        cmp     #1              ; C clear: the BRK opcode ($00)
        pla
        sta     ZPTR2+1
        pla
        sta     ZPTR2
        pla
        tay
        pla
        tax
        bcs     none
        jmp     (VBREAK)
none:   pla
        rti
.endproc

; --- keyboard IRQ (VKEYBD) -----------------------------------------------------
; Stores the raw key code into CH (K: converts it later). Same code again
; within the debounce window: bounce, ignored. CTRL-1 toggles the output
; pause; HELP goes to HELPFG only.
.proc KeyIrq
        txa
        pha
        lda     KBCODE
        cmp     CH1
        bne     new
        ldx     KEYDEL
        bne     done
new:    cmp     #$9F            ; CTRL-1
        bne     help
        lda     SSFLAG
        eor     #$FF
        sta     SSFLAG
        jmp     done
help:   tax
        and     #$3F
        cmp     #$11            ; HELP, with or without SHIFT/CONTROL
        bne     store
        stx     HELPFG
        jmp     done
store:  stx     CH
        stx     CH1
        lda     #3
        sta     KEYDEL
        lda     KRPDEL
        sta     SRTIMR
        lda     #0
        sta     ATRACT
done:   pla
        tax
        pla
        rti
.endproc

; Key repeat filter: C set when the code in A must not be repeated into CH
; (CTRL-1, HELP, SHIFT+CONTROL combinations). A is kept.
.proc KeyFilter
        cmp     #$C0
        bcs     no
        cmp     #$9F
        beq     no
        pha
        and     #$3F
        cmp     #$11
        beq     nopla
        pla
        clc
        rts
nopla:  pla
no:     sec
        rts
.endproc

; --- BREAK IRQ (BRKKY) ----------------------------------------------------------
.proc BreakIrq
        lda     #0
        sta     BRKKEY
        sta     SSFLAG
        sta     CRSINH
        sta     ATRACT
        pla
        rti
.endproc
