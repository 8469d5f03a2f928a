; The debugger's test program, linked at $C000 for the test ROM: a routine
; called three times that calls a leaf routine four times, a store and a
; load of $0600, and a loop at the end.
        .export start
        .segment "CODE"
start:  lda #$2A
        ldx #3
outer:  jsr work
        dex
        bne outer
        lda $0600
done:   jmp done

.proc work
        ldy #4
loop:   jsr leaf
        dey
        bne loop
        rts
.endproc

.proc leaf
        sta $0600
        rts
.endproc
