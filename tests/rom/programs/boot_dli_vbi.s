; One boot sector at $3000: a deferred VBI installed through SETVBV counts
; in $0600, a DLI installed through VDSLST on the first mode line of the
; OS display list (its DLI bit set in place) counts in $0601; NMIEN = $C0.
.include "atari.inc"

        .org    $3000
        .byte   0, 1            ; flags, one boot sector
        .word   $3000           ; load address
        .word   InitRts         ; DOSINI
        lda     #7              ; VVBLKD
        ldy     #<Vbi
        ldx     #>Vbi
        jsr     SETVBV
        lda     #<Dli
        sta     VDSLST
        lda     #>Dli
        sta     VDSLST+1
        lda     SDLSTL
        sta     $E0
        lda     SDLSTL+1
        sta     $E1
        ldy     #3              ; the first mode line ($42)
        lda     ($E0),y
        ora     #$80
        sta     ($E0),y
        lda     #$C0
        sta     NMIEN
Idle:   jmp     Idle
        .assert * = $3033, error, "layout moved"
        .res    $3040 - *, 0
Vbi:    inc     $0600
        jmp     XITVBV
        .res    $3048 - *, 0
Dli:    inc     $0601
        rti
        .res    $307F - *, 0
InitRts:
        rts
