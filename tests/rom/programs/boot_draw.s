; Two boot sectors at $3000: graphics 3 (40 x 24, 2 bits a pixel, 10 bytes
; a row) on IOCB 6, a PLOT of (1, 2) in colour 1 through PUT CHARACTERS,
; then three DRAWs (XIO 17) through the subroutine at $3080 (A = colour,
; X = column, Y = row); statuses to $0600-$0604, then $0605 = 1.
.include "atari.inc"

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
        lda     #3              ; graphics 3
        sta     ICAX2,x
        jsr     CIOV
        sty     $0600
        lda     #2
        sta     ROWCRS
        lda     #1
        sta     COLCRS
        lda     #0
        sta     COLCRS+1
        ldx     #$60
        lda     #PUTCHR
        sta     ICCOM,x
        lda     #0              ; length 0: the byte in A
        sta     ICBLL,x
        sta     ICBLH,x
        lda     #1
        jsr     CIOV
        sty     $0601
        lda     #2              ; to (7, 5) in colour 2: column steps
        ldx     #7
        ldy     #5
        jsr     Draw
        sty     $0602
        lda     #3              ; to (8, 11) in colour 3: row steps
        ldx     #8
        ldy     #11
        jsr     Draw
        sty     $0603
        lda     #1              ; to (0, 11) in colour 1: leftwards
        ldx     #0
        ldy     #11
        jsr     Draw
        sty     $0604
        inc     $0605
Done:   jmp     Done
        .res    $307F - *, 0
InitRts:
        rts
; --- sector 2
Draw:   sty     ROWCRS
        stx     COLCRS
        sta     ATACHR
        ldx     #$60
        lda     #DRAWLN
        sta     ICCOM,x
        lda     #$0C
        sta     ICAX1,x
        lda     #0
        sta     ICAX2,x
        jmp     CIOV
        .res    $30A0 - *, 0
SName:  .byte   "S:", $9B
        .res    $3100 - *, 0
