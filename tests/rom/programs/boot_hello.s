; Two boot sectors at $3000: prints the text at $3090 (sector 2) on IOCB 0,
; keeps the status in $0611, makes DOSVEC a loop in sector 2 and returns
; with carry clear; DOSINI ($3080) counts its calls in $0610.
.include "atari.inc"

        .org    $3000
        .byte   0, 2            ; flags, two boot sectors
        .word   $3000           ; load address
        .word   Init            ; DOSINI
        ldx     #$00
        lda     #PUTREC
        sta     ICCOM,x
        lda     #<Text
        sta     ICBAL,x
        lda     #>Text
        sta     ICBAH,x
        lda     #64
        sta     ICBLL,x
        lda     #0
        sta     ICBLH,x
        jsr     CIOV
        sty     $0611
        lda     #<Idle
        sta     DOSVEC
        lda     #>Idle
        sta     DOSVEC+1
        clc
        rts
        .res    $307F - *, 0
        rts
; --- sector 2
Init:   inc     $0610           ; the test finds this INC at $3080
        rts
        .res    $3088 - *, 0
Idle:   jmp     Idle
        .res    $3090 - *, 0
Text:   .byte   "HELLO FROM THE BOOT DISK", $9B
        .res    $3100 - *, 0
