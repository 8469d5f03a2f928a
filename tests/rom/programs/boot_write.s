; Two boot sectors at $3000 that write to drive 1 through DSKINV: write
; ('W') sector 5 from $4000 (byte i = i EOR $A5), put ('P') sector 6 from
; $4080 (byte i = i + 1), read both back to $4100 and $4180, ask for the
; status (DVSTAT), and write sector 900 (past the image). The six results
; go to $0600-$0605, then $0606 = 1.
.include "atari.inc"

Result  = $CB                   ; next result index

        .org    $3000
        .byte   0, 2            ; flags, two boot sectors
        .word   $3000           ; load address
        .word   InitRts         ; DOSINI
        ldx     #0
fill:   txa
        eor     #$A5
        sta     $4000,x
        txa
        clc
        adc     #1
        sta     $4080,x
        inx
        bpl     fill
        lda     #0
        sta     Result
        lda     #'W'
        ldx     #5
        ldy     #$40
        jsr     Sector
        lda     #'P'
        ldx     #6
        ldy     #$40
        jsr     Sector80
        lda     #'R'
        ldx     #5
        ldy     #$41
        jsr     Sector
        lda     #'R'
        ldx     #6
        ldy     #$41
        jsr     Sector80
        lda     #'S'
        ldx     #0
        jsr     Sector
        lda     #<900
        sta     DAUX1
        lda     #>900
        sta     DAUX2
        lda     #'W'
        jsr     Call
        inc     $0606
Idle:   jmp     Idle

; Command A on sector X (below 256), buffer at Y * 256 (+ $80 by Sector80).
Sector80:
        pha
        lda     #$80
        bne     buffer
Sector: pha
        lda     #0
buffer: sta     DBUFLO
        sty     DBUFHI
        stx     DAUX1
        lda     #0
        sta     DAUX2
        pla
Call:   sta     DCOMND
        lda     #1
        sta     DUNIT
        jsr     DSKINV
        tya
        ldx     Result
        sta     $0600,x
        inc     Result
        rts
        .assert * <= $30FF, error, "the code runs into the DOSINI routine"
        .res    $30FF - *, 0
InitRts:
        rts
