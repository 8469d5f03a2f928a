; Disk boot, the start screen ("no program" routine, DOSVEC's default) and
; the main-ROM side of the monitor: entering the self-test part, running a
; program for it, catching BRK.
;
; Boot protocol: sector 1 of drive 1 is read to $0400 (boot sectors are
; always 128 bytes). Its header: byte 0 flags (DFLAGS), byte 1 number of
; sectors to load counting sector 1 (DBSECT), bytes 2-3 load address
; (BOOTAD), bytes 4-5 init address (DOSINI). The 128 bytes go to BOOTAD,
; sectors 2..DBSECT follow 128 bytes apart, then JSR BOOTAD+6 (RAMLO holds
; it; carry set on return = failure), BOOT? bit 0 set, JSR (DOSINI).
; No drive answer, or a refused sector 1 (no disk on this machine's
; drive): no boot, silently. Other errors: "BOOT ERROR" and up to three
; attempts.

BOOT_ATTEMPTS = 3
BOOT_NO_DISK = 0                ; BOOTWHY: the drive had no disk (or no drive)
BOOT_FAILED  = 1                ; BOOTWHY: a disk, but it did not boot

.segment "CODE"

.proc DiskBoot
        lda     #BOOT_ATTEMPTS
        sta     BOOTTRY
again:  lda     #1
        sta     DUNIT
        lda     #<$0400
        sta     DBUFLO
        lda     #>$0400
        sta     DBUFHI
        lda     #1
        sta     DAUX1
        lda     #0
        sta     DAUX2
        jsr     ReadSector
        bpl     header
        cpy     #ST_TIMEOUT     ; no answer: no drive
        beq     nodisk
        cpy     #ST_NAK         ; sector refused: no disk
        beq     nodisk
        jmp     error
nodisk: lda     #BOOT_NO_DISK
        sta     BOOTWHY
        rts
header: lda     $0400
        sta     DFLAGS
        lda     $0401
        sta     DBSECT
        lda     $0402
        sta     BOOTAD
        sta     RAMLO
        sta     BUFADR
        lda     $0403
        sta     BOOTAD+1
        sta     RAMLO+1
        sta     BUFADR+1
        lda     $0404
        sta     DOSINI
        lda     $0405
        sta     DOSINI+1
        ; sector 1 to its load address
        ldy     #127
copy:   lda     $0400,y
        sta     (BUFADR),y
        dey
        bpl     copy
        ; the other boot sectors straight after it
        ldx     DBSECT
        dex
        beq     loaded
        cpx     #$FF
        beq     loaded          ; a count of 0 is taken as 1
        stx     BOOTCNT
next:   lda     BUFADR
        clc
        adc     #128
        sta     BUFADR
        sta     DBUFLO
        lda     BUFADR+1
        adc     #0
        sta     BUFADR+1
        sta     DBUFHI
        inc     DAUX1
        bne     read
        inc     DAUX2
read:   jsr     ReadSector
        bmi     error
        dec     BOOTCNT
        bne     next
loaded: ; continuation entry: load address + 6
        lda     RAMLO
        clc
        adc     #6
        sta     RAMLO
        bcc     call
        inc     RAMLO+1
call:   jsr     CallRamlo
        bcs     error
        lda     BOOTQ
        ora     #$01
        sta     BOOTQ
        jmp     CallDosini
error:  lda     #<BootErrorText
        ldy     #>BootErrorText
        jsr     PrintLine
        dec     BOOTTRY
        beq     none
        jmp     again
none:   lda     #BOOT_FAILED
        sta     BOOTWHY
        rts
.endproc

CallRamlo:
        jmp     (RAMLO)

; One 128-byte sector DAUX1/2 of drive 1 into DBUFLO/HI (DSKINV rules).
.proc ReadSector
        lda     #1
        sta     DUNIT
        lda     #$52
        sta     DCOMND
        jmp     DSKINV
.endproc

BootErrorText:
        .byte   "BOOT ERROR", EOL

; Prints the EOL-ended text at A (low), Y (high) on IOCB 0.
.proc PrintLine
        ldx     #0
        sta     ICBAL,x
        tya
        sta     ICBAH,x
        lda     #CMD_PUTREC
        sta     ICCOM,x
        lda     #$FF
        sta     ICBLL,x
        lda     #0
        sta     ICBLH,x
        jmp     CIOV
.endproc

; The "no program" routine: DOSVEC's default, BLKBDV and PUPDIV. Shows the
; start screen on a fresh E: and enters the monitor. Also where cc65
; programs end up when they abort through DOSVEC. The screen's third line
; says why no program runs: a booted program returned (BOOT? bit 0 set,
; and control came back here), the disk did not boot, or there was none.
.proc NoProgram
        ldx     #$FF
        txs
        cld
        cli
        jsr     OpenEditorIocb0
        lda     #<StartTitle
        ldy     #>StartTitle
        jsr     PrintLine
        lda     #<EmptyLine
        ldy     #>EmptyLine
        jsr     PrintLine
        lda     BOOTQ
        and     #$01
        beq     notrun
        lda     #<ReturnedText
        ldy     #>ReturnedText
        bne     why             ; always
notrun: lda     BOOTWHY
        beq     nodisk
        lda     #<FailedText
        ldy     #>FailedText
        bne     why             ; always
nodisk: lda     #<NoDiskText
        ldy     #>NoDiskText
why:    jsr     PrintLine
        lda     #<StartScreen
        sta     ZPTR2
        lda     #>StartScreen
        sta     ZPTR2+1
line:   ldy     #0
        lda     (ZPTR2),y
        beq     done
        lda     ZPTR2
        ldy     ZPTR2+1
        jsr     PrintLine
        ; next line: after its EOL
        ldy     #0
skip:   lda     (ZPTR2),y
        iny
        cmp     #EOL
        bne     skip
        tya
        clc
        adc     ZPTR2
        sta     ZPTR2
        bcc     line
        inc     ZPTR2+1
        bne     line
done:   jmp     MonitorEnter
.endproc

.define VERSION_TEXT .sprintf("%d.%d", ROM_VERSION_MAJOR, ROM_VERSION_MINOR)

; At most 37 characters a line: the screen has 38 between the margins.
StartTitle:
        .byte   "Korvex system ROM ", VERSION_TEXT, EOL
EmptyLine:
        .byte   EOL
NoDiskText:
        .byte   "No disk to boot.", EOL
FailedText:
        .byte   "The disk in drive 1 did not boot.", EOL
ReturnedText:
        .byte   "The program has returned.", EOL
StartScreen:
        .byte   "Name a disk image, an executable or", EOL
        .byte   "a cartridge on the command line, or", EOL
        .byte   "put D1.ATR in the working directory,", EOL
        .byte   "press F11 and type B to boot it.", EOL
        .byte   EOL
        .byte   "F2 OPTION  F3 SELECT  F4 START", EOL
        .byte   "F5 reset   F8 BREAK   F11 load D1.ATR", EOL
        .byte   "Escape quits.", EOL
        .byte   EOL
        .byte   "Monitor: type ? for its commands.", EOL
        .byte   0

; --- the monitor's way in and out of the self-test window --------------------
; The monitor lives at $5000-$57FF, seen only while PORTB bit 7 = 0; RAM is
; there otherwise and programs expect it, so every way out switches it back.

; SLFTSV and the end of the start screen: monitor, first entry.
.proc MonitorEnter
        lda     #<MonitorBrk
        sta     VBREAK
        lda     #>MonitorBrk
        sta     VBREAK+1
        lda     PORTB
        and     #$7F
        sta     PORTB
        jmp     MONITOR_BASE    ; MonStart
.endproc

; G command: runs the code at MONTGT with the saved registers; an RTS from
; it comes back to the monitor with the registers it left.
.proc MonitorGo
        lda     PORTB
        ora     #$80
        sta     PORTB
        lda     #>(back-1)
        pha
        lda     #<(back-1)
        pha
        lda     MONSAVP
        pha
        lda     MONSAVA
        ldx     MONSAVX
        ldy     MONSAVY
        plp
        jmp     (MONTGT)
back:   php
        sta     MONSAVA
        stx     MONSAVX
        sty     MONSAVY
        pla
        sta     MONSAVP
        tsx
        stx     MONSAVS
        cld
        lda     #0
        sta     MONFLAG
        lda     PORTB
        and     #$7F
        sta     PORTB
        jmp     MONITOR_BASE+3  ; MonReturn
.endproc

; L command: the CIO call set up in IOCB 1 (XIO 40), with the monitor's
; part switched out so that a program may load over $5000-$57FF; back in
; for the RTS. Y = the status.
.proc MonitorLoad
        lda     PORTB
        ora     #$80
        sta     PORTB
        ldx     #$10
        jsr     CIOV
        lda     PORTB
        and     #$7F
        sta     PORTB
        rts
.endproc

; VBREAK while the monitor is in charge: a BRK in code it ran. Entered
; with A, P and the return address on the stack; this processor core pushes
; the address after the BRK opcode.
.proc MonitorBrk
        pla
        sta     MONSAVA
        stx     MONSAVX
        sty     MONSAVY
        pla
        sta     MONSAVP
        pla                     ; this core pushes BRK + 1
        sec
        sbc     #1
        sta     MONPC
        pla
        sbc     #0
        sta     MONPC+1
        tsx
        stx     MONSAVS
        cld
        cli
        lda     #$FF
        sta     MONFLAG
        lda     PORTB
        and     #$7F
        sta     PORTB
        jmp     MONITOR_BASE+3  ; MonReturn
.endproc
