; One boot sector at $3000: system timer 3 set to 10 VBIs with its flag
; CDTMF3 = $FF, timer 2 to 5 VBIs with CDTMA2 -> $3040, which counts its
; calls in $0601; both through SETVBV.
.include "atari.inc"

        .org    $3000
        .byte   0, 1            ; flags, one boot sector
        .word   $3000           ; load address
        .word   InitRts         ; DOSINI
        lda     #$FF
        sta     CDTMF3
        lda     #<Timer2
        sta     CDTMA2
        lda     #>Timer2
        sta     CDTMA2+1
        lda     #3              ; timer 3 = 10 VBIs
        ldy     #10
        ldx     #0
        jsr     SETVBV
        lda     #2              ; timer 2 = 5 VBIs
        ldy     #5
        ldx     #0
        jsr     SETVBV
        .assert * = $3027, error, "layout moved"
Idle:   jmp     Idle
        .res    $3040 - *, 0
Timer2: inc     $0601
        rts
        .res    $307F - *, 0
InitRts:
        rts
