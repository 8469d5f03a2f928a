; The executable loader: two boot sectors that load a binary-load file
; ("XEX") stored on the same disk from sector 3 on. Korvex builds such a
; disk in memory when an executable is started, so that the file runs with
; any operating system: the loader uses only the standard boot protocol,
; SIOV and the DCB, DOSVEC, MEMLO, INITAD and RUNAD.
;
; Boot: the OS loads sectors 1-2 to $0700 and calls the continuation at
; $0706, which points DOSVEC at Main, sets MEMLO above the loader and
; returns carry clear. The OS finishes its start-up (BOOT?, DOSINI, COLDST)
; and ends with JMP (DOSVEC): Main. Main gives DOSVEC its old value back,
; so that a program that returns, aborts through DOSVEC or is reset lands
; where the OS would have sent it without a disk.
;
; File: segments of start address, end address (inclusive), data; $FF $FF
; may stand before any header. The host has checked every segment and
; counted them into SEGCOUNT; the loader trusts it. Before each segment
; INITAD is pointed at an RTS of the loader; when a segment changed it, the
; loader calls JSR (INITAD) before reading on. RUNAD starts as the first
; segment's start address (patched in as DEFRUN); after the last segment the
; loader calls JSR (RUNAD), and when that returns, JMP (DOSVEC).
;
; Memory: $0700-$087F (code and parameters $0700-$07FF, sector buffer
; $0800-$087F). No zero page: the store into the segment is an absolute STA
; whose operand the loader rewrites.

DOSVEC  = $000A
DOSINI  = $000C
RUNAD   = $02E0
INITAD  = $02E2
MEMLO   = $02E7
DDEVIC  = $0300                 ; the 12-byte device control block
SIOV    = $E459

LOADER  = $0700
BUFFER  = $0800
LOADEND = $0880                 ; MEMLO after the boot
FIRSTSECTOR = 3                 ; the file starts in this sector

.segment "LOADER"
        .byte   0               ; flags
        .byte   2               ; boot sectors, counting sector 1
        .word   LOADER          ; load address
        .word   InitRts         ; DOSINI
        jmp     Continue        ; $0706: boot continuation

; Parameters written by the host at fixed offsets (see the asserts).
SegCount:
        .word   0               ; offset 9: number of segments
DefRun: .word   0               ; offset 11: run address when none is given
        .assert SegCount = LOADER + 9, error, "SEGCOUNT offset"
        .assert DefRun = LOADER + 11, error, "DEFRUN offset"

InitRts:
        rts

Continue:
        lda     DOSVEC
        sta     OldDosvec
        lda     DOSVEC+1
        sta     OldDosvec+1
        lda     #<Main
        sta     DOSVEC
        lda     #>Main
        sta     DOSVEC+1
        lda     #<LOADEND
        sta     MEMLO
        lda     #>LOADEND
        sta     MEMLO+1
        clc
        rts

Main:   lda     OldDosvec
        sta     DOSVEC
        lda     OldDosvec+1
        sta     DOSVEC+1
        lda     DefRun
        sta     RUNAD
        lda     DefRun+1
        sta     RUNAD+1

Segment:
        lda     SegCount
        ora     SegCount+1
        beq     Run
        lda     SegCount
        bne     :+
        dec     SegCount+1
:       dec     SegCount
Header: jsr     GetByte         ; start address, or a $FF $FF marker
        sta     Store+1
        jsr     GetByte
        sta     Store+2
        and     Store+1
        cmp     #$FF
        beq     Header
        jsr     GetByte
        sta     SegEnd
        jsr     GetByte
        sta     SegEnd+1
        lda     #<InitRts
        sta     INITAD
        lda     #>InitRts
        sta     INITAD+1
Copy:   jsr     GetByte
Store:  sta     $FFFF           ; operand rewritten for every byte
        lda     Store+1
        cmp     SegEnd
        bne     :+
        lda     Store+2
        cmp     SegEnd+1
        beq     Loaded
:       inc     Store+1
        bne     Copy
        inc     Store+2
        jmp     Copy
Loaded: lda     INITAD
        cmp     #<InitRts
        bne     :+
        lda     INITAD+1
        cmp     #>InitRts
        beq     Segment
:       jsr     CallInit
        jmp     Segment

Run:    jsr     CallRun
        jmp     (DOSVEC)

CallInit:
        jmp     (INITAD)
CallRun:
        jmp     (RUNAD)

; The next byte of the file in A. Reads the next sector when the buffer is
; used up (BufPos bit 7 set); a drive error ends the load through DOSVEC.
GetByte:
        ldx     BufPos
        bpl     Take
        ldx     #11
:       lda     Dcb,x
        sta     DDEVIC,x
        dex
        bpl     :-
        jsr     SIOV
        tya                     ; status: negative on an error
        bmi     Failed
        inc     Dcb+10
        bne     :+
        inc     Dcb+11
:       ldx     #0
Take:   lda     BUFFER,x
        inx
        stx     BufPos
        rts
Failed: jmp     (DOSVEC)

; Device control block of a sector read: drive 1, command R, 128 bytes to
; BUFFER, 7 seconds, sector in the last two bytes.
Dcb:    .byte   $31, 1, $52, $40
        .word   BUFFER
        .byte   7, 0
        .word   128
        .word   FIRSTSECTOR

BufPos: .byte   $80             ; $80: buffer empty
SegEnd: .word   0
OldDosvec:
        .word   0

        .assert * <= BUFFER, error, "loader longer than its two sectors"
