; D: the disk file handler. The file system itself runs in the host: each
; handler routine is one store to a trap address in the unused $D1E0-$D1E8
; part of the I/O area, and the machine carries the request out before the
; store's instruction ends (devices/disk_device.cpp). A store there from
; anywhere but this ROM does nothing, as before.
;
; The trap reads the request where CIO left it (X = IOCB index, the
; zero-page IOCB $20-$2F, A = the byte of a PUT) and answers as a handler
; does: Y = status with N and Z set from it, A = the byte of a GET. Inside
; a CIO transfer loop (CIOBLK set by cio.s) a GET or PUT may move a whole
; block at once: it stores all but the last byte itself, advancing ICBALZ,
; ICBLLZ and CIOCNT as CIO would have, and hands the last one to CIO.
;
; XIO 40 (binary load): the host reads the named executable and loads it a
; segment at a time; after a segment that set INITAD this code calls it,
; after the last one RUNAD when a segment set it (JSR, so an RTS comes back
; here and then to the caller). The host keeps the file and CIO's zero-page
; IOCB meanwhile, so a program's own CIO calls (and loads) in between do no
; harm; the last trap puts CIO's state back with X = the IOCB and Y = the
; load's status. Nothing of it lives in page 6 or above MEMLO.

; DOS_TRAP and the DT_ request numbers: shared_equates.def.

XIO_BINARY_LOAD = 40

.segment "DOSCODE"

DosTable:
        .word   DosOpen-1, DosClose-1, DosGet-1, DosPut-1
        .word   DosStatus-1, DosSpecial-1
        jmp     DosInit
        .byte   0

DosOpen:
        sta     DOS_TRAP+DT_OPEN
        rts
DosClose:
        sta     DOS_TRAP+DT_CLOSE
        rts
DosGet:
        sta     DOS_TRAP+DT_GET
        rts
DosPut:
        sta     DOS_TRAP+DT_PUT
        rts
DosStatus:
        sta     DOS_TRAP+DT_STATUS
        rts

.proc DosSpecial
        lda     ICCOMZ
        cmp     #XIO_BINARY_LOAD
        beq     load
        sta     DOS_TRAP+DT_SPECIAL
        rts
load:   sta     DOS_TRAP+DT_LOADSTART
        bmi     done
next:   sta     DOS_TRAP+DT_LOADSEGMENT
        bmi     last
        cmp     #1
        bne     run
        jsr     CallInit
        jmp     next
run:    cmp     #2
        bne     last
        jsr     CallRun
last:   sta     DOS_TRAP+DT_LOADEND
done:   rts
.endproc

CallInit:
        jmp     (INITAD)
CallRun:
        jmp     (RUNAD)

DosInit = JustRts
