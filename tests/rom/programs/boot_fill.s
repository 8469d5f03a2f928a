; Two boot sectors at $3000: opens S: in the graphics mode at Mode on IOCB
; 6, sets FILDAT from Fill and FILFLG = $55, then runs the operations listed
; at Ops (command, colour, column, row; command 0 ends): PUT CHARACTERS with
; the colour in A, or XIO with it in ATACHR. Statuses: OPEN to $0600, each
; operation to $0601 on; $0610 = 1 at the end.
;
; The test writes Mode, Fill and the operations into the image: they are
; in sector 2, Ops at its start ($3080, up to $30EF), Mode and Fill its last
; two bytes.
.include "atari.inc"

Ops     = $3080
Mode    = $30FE
Fill    = $30FF
Offset  = $CB                   ; offset in the operations
Result  = $CC                   ; status index

        .org    $3000
        .byte   0, 2            ; flags, two boot sectors
        .word   $3000           ; load address
        .word   InitRts         ; DOSINI
        ldx     #$60
        lda     #OPEN
        sta     ICCOM,x
        lda     #<SName
        sta     ICBAL,x
        lda     #>SName
        sta     ICBAH,x
        lda     #$0C
        sta     ICAX1,x
        lda     Mode
        sta     ICAX2,x
        jsr     CIOV
        sty     $0600
        lda     Fill
        sta     FILDAT
        lda     #$55
        sta     FILFLG
        lda     #0
        sta     COLCRS+1
        sta     Offset
        sta     Result
Next:   ldy     Offset
        lda     Ops,y           ; command
        beq     End
        ldx     #$60
        sta     ICCOM,x
        lda     #0              ; length 0: the byte in A
        sta     ICBLL,x
        sta     ICBLH,x
        sta     ICAX2,x         ; ICAX1 stays $0C from OPEN
        lda     Ops+3,y
        sta     ROWCRS
        lda     Ops+2,y
        sta     COLCRS
        lda     Ops+1,y         ; A = colour
        sta     ATACHR
        jsr     CIOV
        tya
        ldx     Result
        sta     $0601,x
        inc     Result
        lda     Offset
        clc
        adc     #4
        sta     Offset
        jmp     Next
End:    inc     $0610
Done:   jmp     Done
        .res    $307F - *, 0
InitRts:
        rts
; --- sector 2: the operations, then the device name; Mode and Fill at
; the end
        .res    $30F0 - *, 0
SName:  .byte   "S:", $9B
        .res    $3100 - *, 0
