; One boot sector at $3000: VBREAK -> the handler at $3040, which keeps the
; low byte of the address the BRK pushed in $0603 and counts in $0600. The
; first BRK runs with B, I and D clear in the register; the second with I
; set, where it is only a waiting IRQ, entered at the CLI with B set and
; nothing pending. $0601 and $0602 count the code after each.
.include "atari.inc"

        .org    $3000
        .byte   0, 1            ; flags, one boot sector
        .word   $3000           ; load address
        .word   InitRts         ; DOSINI
        lda     #<Break
        sta     VBREAK
        lda     #>Break
        sta     VBREAK+1
        lda     #0              ; B, I and D clear
        pha
        plp
        .assert * = $3014, error, "the test expects this BRK at $3014"
        brk
        nop
        inc     $0601
        sei
        brk                     ; with I set: a waiting IRQ
        nop
        cli                     ; the waiting request comes in here
        inc     $0602
        .assert * = $3020, error, "layout moved: the BRK address above is what the test checks"
Idle:   jmp     Idle
        .res    $3040 - *, 0
Break:  tsx
        lda     $0103,x         ; return address, low
        sta     $0603
        inc     $0600
        pla
        rti
        .res    $307F - *, 0
InitRts:
        rts
