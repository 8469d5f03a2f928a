; Reset, cold start, warm start and the OS initialisation shared by both.
;
; Every reset comes through $FFFC: power-on, the reset key (which resets
; only the processor: chips, RAM and PORTB stay as they were) and programs
; that jump through the vector. Cold or warm is decided from RAM alone:
; the three power-up bytes PUPBT1-3 must hold $5C $93 $25 and COLDST must
; be 0 (a reset during a cold start cold-starts again). Power-on RAM reads
; all zeros, so the first reset is always cold.
;
; Memory rules (what is cleared when):
;   cold: $08-$FF, $0200-$03FF, $0400 up to RAMTOP
;   warm: $10-$7F and $0200-$03EC only (DOSVEC, DOSINI, APPMHI, BASICF ...
;         and all program memory survive)
;
; The BASIC decision reads CONSOL with the instruction that ends at $C49C:
; the emulator substitutes 3 (OPTION held: BASIC stays out) unless the user
; asked for BASIC, then 7. Its placement is pinned by the BASICSEL segment.

; ---------------------------------------------------------------------------
.segment "IDENT"
; $C000-$C00B identification block: checksum (unused), date 22.12.26 in BCD,
; reserved, product code "KX" + 000100, revision.
        .word   $0000
        .byte   $22, $12, $26
        .byte   $00
        .byte   'K', 'X', $00, $01, $00
        .byte   ROM_VERSION_MAJOR

; ---------------------------------------------------------------------------
.segment "LOWCODE"
; Cold start, first part: chips quiet, PIA set up; then the BASIC decision
; at its fixed place. Entered from Reset and from COLDSV.
.proc ColdStart
        sei
        cld
        ldx     #$FF
        txs
        jsr     ChipsQuiet
        jsr     PiaInit
        jmp     BasicSelect
.endproc

.segment "BASICSEL"
; The substituted CONSOL read: this LDA occupies $C49A-$C49C.
.proc BasicSelect
        lda     CONSOL
        .assert * = $C49D, error, "CONSOL read must end at $C49C"
        and     #$04            ; bit 2 = 0: OPTION held, BASIC stays out
        beq     basic_out
        lda     TRIG3           ; 1: a cartridge is in the slot, BASIC stays out
        bne     basic_out
        lda     #$FD            ; BASIC in (bit 1 = 0), OS in, self-test out
        sta     PORTB
basic_out:
        jsr     SizeMemory      ; RAMTOP in A
        sta     TRAMSZ          ; clearing ends before this page
        ; zero page $08-$FF ($00-$07 are never cleared; TRAMSZ is $06)
        lda     #0
        ldx     #$08
zp:     sta     $00,x
        inx
        bne     zp
        ; pages 2 and 3
pg23:   sta     $0200,x
        sta     $0300,x
        inx
        bne     pg23
        ; $0400 up to the top of RAM
        lda     #$04
        sta     RAMLO+1
        lda     #0
        sta     RAMLO
        tay
clr:    sta     (RAMLO),y
        iny
        bne     clr
        inc     RAMLO+1
        ldx     RAMLO+1
        cpx     TRAMSZ
        bne     clr
        stx     RAMTOP
        stx     RAMSIZ
        lda     #0
        sta     TRAMSZ          ; no cartridge known yet
        ; BASICF from the port: bit 1 = 0 means BASIC is in
        lda     PORTB
        and     #$02
        lsr     a
        sta     BASICF          ; 0 = BASIC enabled, 1 = disabled
        lda     TRIG3
        sta     GINTLK
        ; power-up bytes and start-of-cold-start marks
        jsr     SetPowerUp
        lda     #1
        sta     COLDST          ; a reset from here on cold-starts again
        lda     #0
        sta     WARMST
        sta     BOOTQ
        sta     APPMHI
        sta     APPMHI+1
        lda     #<NoProgram
        sta     DOSVEC
        lda     #>NoProgram
        sta     DOSVEC+1
        lda     #<JustRts
        sta     DOSINI
        lda     #>JustRts
        sta     DOSINI+1
        jmp     ColdStart2
.endproc

; ---------------------------------------------------------------------------
.segment "CCODE"

; Reset vector target: cold or warm, decided from RAM (see above).
.proc Reset
        sei
        cld
        ldx     #$FF
        txs
        lda     PUPBT1
        cmp     #$5C
        bne     cold
        lda     PUPBT2
        cmp     #$93
        bne     cold
        lda     PUPBT3
        cmp     #$25
        bne     cold
        lda     COLDST
        bne     cold
        jmp     WarmStart
cold:   jmp     ColdStart
.endproc

; Cold start, second part: OS variables, handlers, screen, cartridge, boot.
.proc ColdStart2
        jsr     OsInit
        jsr     CartCheck       ; C set: a cartridge is present
        bcc     nocart
        lda     #1
        sta     TRAMSZ
        jsr     CartInit
        lda     $BFFD           ; flag bit 0: the disk may boot as well
        and     #$01
        beq     done
nocart: jsr     DiskBoot
done:   lda     #0
        sta     COLDST
        jmp     FinalDispatch
.endproc

; Warm start (reset key after a cold start, or WARMSV).
.proc WarmStart
        sei
        cld
        ldx     #$FF
        txs
        jsr     ChipsQuiet
        jsr     PiaInit
        lda     BASICF          ; BASIC as it was: OPTION is not read again
        bne     nobasic
        lda     #$FD
        sta     PORTB
nobasic:
        ; clear $10-$7F and $0200-$03EC
        lda     #0
        ldx     #$10
zp:     sta     $00,x
        inx
        bpl     zp
        ldx     #0
pg2:    sta     $0200,x
        inx
        bne     pg2
pg3:    sta     $0300,x
        inx
        cpx     #$ED
        bne     pg3
        jsr     SetPowerUp      ; they lie in the cleared page three
        jsr     SizeMemory
        sta     RAMTOP
        sta     RAMSIZ
        lda     #$FF
        sta     WARMST
        jsr     OsInit
        jsr     CartCheck
        bcc     nocart
        lda     #1
        sta     TRAMSZ
        jsr     CartInit
        jmp     boots
nocart: lda     #0
        sta     TRAMSZ
boots:  lda     BOOTQ           ; bit 1: cassette boot, bit 0: disk boot
        and     #$02
        beq     nocas
        jsr     CallCasini
nocas:  lda     BOOTQ
        and     #$01
        beq     nodos
        jsr     CallDosini
nodos:  jmp     FinalDispatch
.endproc

; The power-up bytes that make the next RESET a warm start.
.proc SetPowerUp
        lda     #$5C
        sta     PUPBT1
        lda     #$93
        sta     PUPBT2
        lda     #$25
        sta     PUPBT3
        rts
.endproc

; End of cold and warm start: a cartridge that asks to be started (flag
; bit 2) gets JMP ($BFFA); otherwise JMP (DOSVEC), which is the start screen
; unless a booted program set it.
.proc FinalDispatch
        lda     TRAMSZ
        beq     dos
        lda     $BFFD
        and     #$04
        beq     dos
        jmp     ($BFFA)
dos:    jmp     (DOSVEC)
.endproc

CallCasini:
        jmp     (CASINI)
CallDosini:
        jmp     (DOSINI)
CartInit:
        jmp     ($BFFE)

; Cartridge check. A cartridge (or the built-in BASIC) shows $00 at $BFFC;
; RAM there also reads 0 after clearing, so the byte must also refuse a
; write. Returns C set when present. Leaves RAM unchanged.
.proc CartCheck
        lda     $BFFC
        bne     none
        inc     $BFFC
        lda     $BFFC
        beq     present
        dec     $BFFC           ; it was RAM: put the 0 back
none:   clc
        rts
present:
        sec
        rts
.endproc

; Puts GTIA, POKEY and ANTIC into a quiet state: interrupts and DMA off,
; colours, sound and timers zeroed. SEROUT and WSYNC are skipped (a write
; to SEROUT is a byte on the serial bus; WSYNC only stalls). CONSOL gets
; $08, what the VBI writes every frame: bit 3 is the speaker, and a 0 there
; would hold it out of its rest position until the first VBI, a click at
; each end of the cold start. The PIA page is not zeroed: with the port
; selected a 0 in PORTB would switch the ROM out under this code.
.proc ChipsQuiet
        lda     #$08
        sta     CONSOL          ; speaker at rest, no console line pulled
        lda     #0
        sta     NMIEN
        sta     IRQEN
        sta     DMACTL
        ldx     #$1E            ; $D000-$D01E: all of GTIA but CONSOL
gtia:   sta     $D000,x
        dex
        bpl     gtia
        ldx     #$0F
pokey:  cpx     #$0D
        beq     skip1
        sta     $D200,x
skip1:  dex
        bpl     pokey
        ldx     #$0F
antic:  cpx     #$0A
        beq     skip2
        sta     $D400,x
skip2:  dex
        bpl     antic
        rts
.endproc

; PIA: port A all inputs (joysticks), port B all outputs with $FF first in
; the output latch (OS in, BASIC out, self-test out). Every control value
; keeps bit 2 set when the port itself is wanted.
.proc PiaInit
        lda     #$38
        sta     PACTL           ; port A direction register
        lda     #$00
        sta     PORTA           ; all inputs
        lda     #$3C
        sta     PACTL           ; port A itself
        lda     #$3C
        sta     PBCTL
        lda     #$FF
        sta     PORTB           ; latch first
        lda     #$38
        sta     PBCTL
        lda     #$FF
        sta     PORTB           ; all outputs
        lda     #$3C
        sta     PBCTL
        rts
.endproc

; Memory sizing: the first 4 KiB step from $4000 upward whose first byte
; does not keep a written value is the top of RAM; at most $C0. Returns the
; page number in A. The tested bytes are restored.
.proc SizeMemory
        lda     #0
        sta     RAMLO
        lda     #$40
        sta     RAMLO+1
        ldy     #0
loop:   lda     (RAMLO),y
        eor     #$FF
        sta     (RAMLO),y
        cmp     (RAMLO),y
        bne     found
        eor     #$FF
        sta     (RAMLO),y
        lda     RAMLO+1
        clc
        adc     #$10
        sta     RAMLO+1
        cmp     #$C0
        bne     loop
found:  lda     RAMLO+1
        rts
.endproc

; Initialisation common to cold and warm start: variables that programs
; read, RAM vectors, interrupts, handler table, CIO, handlers, screen.
.proc OsInit
        ; PAL/NTSC from GTIA: PAL when bits 1-3 read 0
        lda     PAL
        and     #$0E
        bne     ntsc
        lda     #1
        sta     PALNTS
        lda     #40
        sta     KRPDEL
        lda     #5
        sta     KEYREP
        bne     tv
ntsc:   lda     #0
        sta     PALNTS
        lda     #48
        sta     KRPDEL
        lda     #6
        sta     KEYREP
tv:
        ; page two vectors $0200-$0237 from the ROM table
        ldx     #VecTableEnd-VecTable-1
vec:    lda     VecTable,x
        sta     $0200,x
        dex
        bpl     vec
        ; simple variables from the (address, value) list
        ldx     #0
var:    lda     VarTable,x
        sta     ZPTR1
        lda     VarTable+1,x
        sta     ZPTR1+1
        lda     VarTable+2,x
        ldy     #0
        sta     (ZPTR1),y
        inx
        inx
        inx
        cpx     #VarTableEnd-VarTable
        bne     var
        ; colours, tabs, controller shadows
        ldx     #4
col:    lda     ColourTable,x
        sta     COLOR0,x
        dex
        bpl     col
        lda     #$01
        ldx     #14
tabs:   sta     TABMAP,x
        dex
        bpl     tabs
        ldx     #3
stick:  lda     #$0F
        sta     STICK0,x
        lda     #1
        sta     STRIG0,x
        dex
        bpl     stick
        ldx     #7
ptrig:  sta     PTRIG0,x
        dex
        bpl     ptrig
        lda     RAMTOP
        sta     MEMTOP+1
        lda     #$FF
        sta     MEMTOP          ; lowered again when the screen opens
        dec     MEMTOP+1
        lda     #<KeyTable
        sta     KEYDEF
        lda     #>KeyTable
        sta     KEYDEF+1
        ; handler table: P: C: E: S: K: D:, rest free
        ldx     #HatabsInitEnd-HatabsInit-1
hat:    lda     HatabsInit,x
        sta     HATABS,x
        dex
        bpl     hat
        ; POKEY: keyboard and BREAK interrupts, keyboard scanning on
        lda     #$C0
        sta     POKMSK
        sta     IRQEN
        sta     SKRES
        lda     SSKCTL
        sta     SKCTL
        jsr     CioInit
        jsr     EditorInit
        jsr     ScreenInit
        jsr     KeyboardInit
        jsr     PrinterInit
        jsr     CassetteInit
        jsr     DiskInit
        jsr     SioInit
        lda     #$40            ; VBI on; DLIs stay off until a program asks
        sta     NMIEN
        cli
        ; open E: on IOCB 0 (sets up the text screen below RAMTOP)
        jmp     OpenEditorIocb0
.endproc

; Opens IOCB 0 to "E:" for reading and writing. Returns the status in Y.
.proc OpenEditorIocb0
        ldx     #$00
        lda     #CMD_CLOSE
        sta     ICCOM,x
        jsr     CIOV
        ldx     #$00
        lda     #CMD_OPEN
        sta     ICCOM,x
        lda     #<EditorName
        sta     ICBAL,x
        lda     #>EditorName
        sta     ICBAH,x
        lda     #$0C
        sta     ICAX1,x
        lda     #$00
        sta     ICAX2,x
        jmp     CIOV
.endproc

EditorName:
        .byte   "E:", EOL

; Page two $0200-$0237, stored at every start.
VecTable:
        .word   JustRti         ; $0200 VDSLST
        .word   PlaRti          ; $0202 VPRCED
        .word   PlaRti          ; $0204 VINTER
        .word   PlaRti          ; $0206 VBREAK
        .word   KeyIrq          ; $0208 VKEYBD
        .word   SioSerin        ; $020A VSERIN
        .word   SioSeror        ; $020C VSEROR
        .word   SioSeroc        ; $020E VSEROC
        .word   PlaRti          ; $0210 VTIMR1
        .word   PlaRti          ; $0212 VTIMR2
        .word   PlaRti          ; $0214 VTIMR4
        .word   IrqDispatch     ; $0216 VIMIRQ
        .word   0, 0, 0, 0, 0   ; $0218 CDTMV1-5
        .word   SYSVBV          ; $0222 VVBLKI
        .word   XITVBV          ; $0224 VVBLKD
        .word   SioTimeout      ; $0226 CDTMA1
        .word   0               ; $0228 CDTMA2
        .byte   0, 0, 0, 0, 0   ; $022A CDTMF3, SRTIMR, CDTMF4, INTEMP, CDTMF5
        .byte   $22             ; $022F SDMCTL
        .word   0               ; $0230 SDLSTL/H (set by the screen open)
        .byte   $13             ; $0232 SSKCTL
        .byte   0               ; $0233 LCOUNT
        .byte   0, 0            ; $0234 LPENH/V
        .word   BreakIrq        ; $0236 BRKKY
VecTableEnd:
        .assert VecTableEnd - VecTable = $38, error, "vector table size"

; (address, value) triples for the simple variables.
VarTable:
        .word   BRKKEY
        .byte   $FF
        .word   DRKMSK
        .byte   $FE
        .word   LMARGN
        .byte   2
        .word   RMARGN
        .byte   39
        .word   SHFLOK
        .byte   $40
        .word   CHBAS
        .byte   $E0
        .word   CHACT
        .byte   $02
        .word   CH
        .byte   $FF
        .word   CH1
        .byte   $FF
        .word   BOTSCR
        .byte   24
        .word   DSKTIM
        .byte   $A0
        .word   DSCTLN
        .byte   $80
        .word   CHSALT
        .byte   $CC
        .word   DMASAV
        .byte   $22
        .word   MEMLO
        .byte   $00
        .word   MEMLO+1
        .byte   $07
        .word   CBAUDL
        .byte   $CC
        .word   CBAUDL+1
        .byte   $05
        .word   INROW
        .byte   $FF
VarTableEnd:

ColourTable:
        .byte   $28, $CA, $94, $46, $00

HatabsInit:
        .byte   'P'
        .word   PRINTV_TAB
        .byte   'C'
        .word   CASETV_TAB
        .byte   'E'
        .word   EDITRV_TAB
        .byte   'S'
        .word   SCRENV_TAB
        .byte   'K'
        .word   KEYBDV_TAB
        .byte   'D'
        .word   DosTable
        .res    $033D - HATABS - 18, 0
HatabsInitEnd:

JustRts:
        rts
JustRti:
        rti
PlaRti:
        pla
        rti

; ---------------------------------------------------------------------------
.segment "JUMPTAB"
; $E450: the documented entry points; addresses never change.
        jmp     DiskInit        ; $E450 DISKIV
        jmp     DskInv          ; $E453 DSKINV
        jmp     Cio             ; $E456 CIOV
        jmp     Sio             ; $E459 SIOV
        jmp     SetVbv          ; $E45C SETVBV
        jmp     SysVbi          ; $E45F SYSVBV
        jmp     XitVbi          ; $E462 XITVBV
        jmp     SioInit         ; $E465 SIOINV
        jmp     JustRts         ; $E468 SENDEV (serial set-up is done by SIOV)
        jmp     IntInit         ; $E46B INTINV
        jmp     CioInit         ; $E46E CIOINV
        jmp     NoProgram       ; $E471 BLKBDV: the no-program screen
        jmp     WarmStart       ; $E474 WARMSV
        jmp     ColdStart       ; $E477 COLDSV
        jmp     NoCassette      ; $E47A RBLOKV (no cassette)
        jmp     NoCassette      ; $E47D CSOPIV
        ; XL additions
        jmp     NoProgram       ; $E480 PUPDIV
        jmp     MonitorEnter    ; $E483 SLFTSV: the monitor in the self-test part
        jmp     NoHandlerLoad   ; $E486 PHENTV
        jmp     NoHandlerLoad   ; $E489 PHUNLV
        jmp     NoHandlerLoad   ; $E48C PHINIV
        ; $E48F GPDVV: parallel-bus device table; there is no parallel bus
        .word   DevNotThere-1, JustOk-1, DevNotThere-1, DevNotThere-1
        .word   DevNotThere-1, DevNotThere-1
        jmp     JustRts
        .byte   0
        .assert * = $E49F, error, "jump table size"

; ---------------------------------------------------------------------------
.segment "IDENT2"
; $FFEE second identification block: date, option byte ($02 = XL), product
; code, revision. cc65's get_ostype reads $FFF1 and $FFF7.
        .byte   $22, $12, $26
        .byte   $02
        .byte   'K', 'X', $00, $01, $00
        .byte   $02
        .word   $0000           ; $FFF8 checksum (unused)

.segment "VECTORS"
        .word   Nmi             ; $FFFA
        .word   Reset           ; $FFFC
        .word   Irq             ; $FFFE
