; Three boot sectors (at $0700) that load an executable file ("XEX") from
; sector 4 on: segments of start/end address and data, each possibly after
; $FF $FF; JSR (INITAD) after a segment that set it, JSR (RUNAD) at the end,
; then JMP (DOSVEC). The file length is patched into FILELEN by the test.
; Only the documented OS interface is used (SIOV, the DCB, INITAD/RUNAD).
.include "atari.inc"

PTR     = $80                   ; segment write pointer (program zero page is
SEGEND  = $82                   ; free until the program runs)

        .org    $0700
        .byte   0, 3            ; flags, three boot sectors
        .word   $0700           ; load address
        .word   InitRts         ; DOSINI
        jmp     Start           ; boot continuation
FileLen:
        .word   0
InitRts:
        rts

Start:  lda     #4
        sta     Sector
        lda     #0
        sta     Sector+1
        sta     Left
        lda     FileLen
        sta     Remain
        lda     FileLen+1
        sta     Remain+1
Segment:
        jsr     GetByte
        bcs     EndOfFile
        sta     PTR
        jsr     GetByte
        sta     PTR+1
        and     PTR
        cmp     #$FF
        bne     Have
        jsr     GetByte
        sta     PTR
        jsr     GetByte
        sta     PTR+1
Have:   jsr     GetByte
        sta     SEGEND
        jsr     GetByte
        sta     SEGEND+1
        lda     #<InitRts
        sta     INITAD
        lda     #>InitRts
        sta     INITAD+1
Copy:   jsr     GetByte
        ldy     #0
        sta     (PTR),y
        lda     PTR
        cmp     SEGEND
        bne     Next
        lda     PTR+1
        cmp     SEGEND+1
        beq     SegDone
Next:   inc     PTR
        bne     Copy
        inc     PTR+1
        jmp     Copy
SegDone:
        lda     INITAD
        cmp     #<InitRts
        bne     DoInit
        lda     INITAD+1
        cmp     #>InitRts
        beq     Segment
DoInit: jsr     CallInit
        jmp     Segment
CallInit:
        jmp     (INITAD)
EndOfFile:
        jsr     CallRun
        jmp     (DOSVEC)
CallRun:
        jmp     (RUNAD)

; Next byte of the file in A, C clear; C set at the end of the file.
GetByte:
        lda     Remain
        ora     Remain+1
        bne     More
        sec
        rts
More:   lda     Remain
        bne     Low
        dec     Remain+1
Low:    dec     Remain
        lda     Left
        bne     Take
        lda     #$31
        sta     DDEVIC
        lda     #1
        sta     DUNIT
        lda     #$52
        sta     DCOMND
        lda     #$40
        sta     DSTATS
        lda     #<Buffer
        sta     DBUFLO
        lda     #>Buffer
        sta     DBUFHI
        lda     #7
        sta     DTIMLO
        lda     #128
        sta     DBYTLO
        lda     #0
        sta     DBYTHI
        lda     Sector
        sta     DAUX1
        lda     Sector+1
        sta     DAUX2
        jsr     SIOV
        inc     Sector
        bne     Read
        inc     Sector+1
Read:   lda     #128
        sta     Left
        lda     #0
        sta     Pos
Take:   ldx     Pos
        lda     Buffer,x
        inc     Pos
        dec     Left
        clc
        rts

Sector: .word   0
Left:   .byte   0
Pos:    .byte   0
Remain: .word   0
Buffer  = $0900
        .res    $0700 + 384 - *, 0
