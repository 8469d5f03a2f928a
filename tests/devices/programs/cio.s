; unsigned char __fastcall__ cio (unsigned char iocb): CIOV on IOCB n as
; set up in OS.iocb[n]; returns the status (Y).
        .export _cio
        .include "atari.inc"

_cio:   asl     a
        asl     a
        asl     a
        asl     a
        tax
        jsr     CIOV
        tya
        ldx     #0
        rts
