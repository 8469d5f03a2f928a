; One boot sector at $3000: the floating-point entries as programs call
; them. IFP of 12345 (FR0 to $0620-$0625), FPI back ($0626-$0627, carry to
; $0628), EXP of 30.45E64 (carry to $0629); $062A = 1 when done.
.include "atari.inc"

        .org    $3000
        .byte   0, 1            ; flags, one boot sector
        .word   $3000           ; load address
        .word   InitRts         ; DOSINI
        lda     #<12345
        sta     FR0
        lda     #>12345
        sta     FR0+1
        jsr     IFP
        ldx     #5
Copy:   lda     FR0,x
        sta     $0620,x
        dex
        bpl     Copy
        jsr     FPI
        lda     FR0
        sta     $0626
        lda     FR0+1
        sta     $0627
        lda     #0
        rol     a
        sta     $0628
        lda     #$60            ; exponent byte of 30.45E64
        sta     FR0
        jsr     EXP
        lda     #0
        rol     a
        sta     $0629
        inc     $062A
Done:   jmp     Done
        .res    $307F - *, 0
InitRts:
        rts
