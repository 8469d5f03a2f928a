; I/O statements through CIO, graphics through S: on IOCB 6, SOUND, and
; LIST, ENTER, SAVE, LOAD through IOCB 7.

; Command A on IOCB X; an error status stops with it (BREAK: STOPPED).
.proc Cio
        sta     ICCOM,x
        jsr     CIOV
        bmi     err
        rts
err:    jmp     IoError
.endproc

; A string expression at TIX as a file name in LBUFF (EOL after it);
; ZP1 = LBUFF.
.proc EvalName
        jsr     Eval
        ldy     SLEN+1
        bne     long
        ldy     SLEN
        cpy     #100
        bcc     copy
long:   ldy     #100
copy:   lda     #EOL
        sta     LBUFF,y
        tya
        beq     done
:       dey
        lda     (SADR),y
        sta     LBUFF,y
        tya
        bne     :-
done:   lda     #<LBUFF
        sta     ZP1
        lda     #>LBUFF
        sta     ZP1+1
        rts
.endproc

; OPEN on IOCB X, mode A (ICAX1), ICAX2 0, the name at ZP1.
.proc OpenName
        sta     ICAX1,x
        lda     #0
        sta     ICAX2,x
        ; fall into OpenAux
.endproc
.proc OpenAux
        lda     ZP1
        sta     ICBAL,x
        lda     ZP1+1
        sta     ICBAH,x
        lda     #CMD_OPEN
        jmp     Cio
.endproc

; IOCB 7 opened by BASIC itself, mode A, the name at ZP1: closed first,
; closed again by any error.
.proc Open7
        pha
        jsr     Close7Now
        lda     #1
        sta     IO7FLG
        pla
        ldx     #$70
        jmp     OpenName
.endproc
.proc Close7Now
        lda     #1
        sta     IO7FLG
        jmp     Close7
.endproc

; Every IOCB 1-7 closed.
.proc CloseAll
        ldx     #$70
loop:   lda     #CMD_CLOSE
        sta     ICCOM,x
        jsr     CIOV
        txa
        sec
        sbc     #$10
        tax
        bne     loop
        stx     IO7FLG
        stx     ENTIOCB
        rts
.endproc

.proc SoundOff
        lda     #0
        ldx     #7
loop:   sta     AUDF1,x
        dex
        bpl     loop
        sta     AUDCTL
        rts
.endproc

; The variable at TIX set to INT1 (16 bits).
.proc StoreInt
        lda     INT1
        pha
        lda     INT1+1
        pha
        NEXTTOK
        and     #$7F
        jsr     VarAddr
        ldy     #0
        lda     (VARP),y
        and     #$40
        beq     :+
        jsr     ArrElem
:       pla
        sta     FR0+1
        pla
        sta     FR0
        jsr     IFP
        jmp     StoreFR0
.endproc

; The variable at TIX set to A.
.proc StoreByte
        sta     INT1
        lda     #0
        sta     INT1+1
        jmp     StoreInt
.endproc

; '#n' and its comma; X = IOX = n x 16.
.proc XList
        lda     #0
        sta     IOCBX
        sta     LINENO
        sta     LINENO+1
        lda     #$FF
        sta     LSTEND
        lda     #$7F
        sta     LSTEND+1
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_EOL
        beq     list
        cmp     #O_COLON
        beq     list
        jsr     Eval
        bit     VTYPE
        bpl     from
        jsr     CopyName
        lda     #8
        jsr     Open7
        lda     #$70
        sta     IOCBX
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_COMMA
        bne     list
        inc     TIX
        jsr     Eval
from:   jsr     FR0ToInt
        txa
        bmi     big
        lda     INT1
        sta     LINENO
        sta     LSTEND
        stx     LINENO+1
        stx     LSTEND+1
        ldy     TIX
        lda     (STMCUR),y
        cmp     #O_COMMA
        bne     list
        inc     TIX
        lda     LINENO          ; EvalLine overwrites it
        pha
        lda     LINENO+1
        pha
        jsr     EvalLine
        lda     LINENO
        sta     LSTEND
        lda     LINENO+1
        sta     LSTEND+1
        pla
        sta     LINENO+1
        pla
        sta     LINENO
list:   jsr     FindLine
        lda     ZP1
        sta     ZP3
        lda     ZP1+1
        sta     ZP3+1
line:   ldy     #1
        lda     (ZP3),y
        bmi     done
        cmp     LSTEND+1
        bcc     show
        bne     done
        dey
        lda     (ZP3),y
        cmp     LSTEND
        beq     show
        bcs     done
show:   lda     BRKKEY
        beq     stopkey
        jsr     ListLine
        ldy     #2
        lda     (ZP3),y
        clc
        adc     ZP3
        sta     ZP3
        bcc     line
        inc     ZP3+1
        bne     line
done:   jsr     Close7
        lda     #0
        sta     IOCBX
        rts
stopkey:    lda     #$FF
        sta     BRKKEY
        jmp     Stopped
big:    lda     #E_32767
        jmp     Error
.endproc

; The string value SADR/SLEN as a file name in LBUFF; ZP1 = LBUFF.
.proc CopyName
        lda     TIX             ; EvalName without evaluating again
        pha
        ldy     SLEN+1
        bne     long
        ldy     SLEN
        cpy     #100
        bcc     copy
long:   ldy     #100
copy:   lda     #EOL
        sta     LBUFF,y
        tya
        beq     done
:       dey
        lda     (SADR),y
        sta     LBUFF,y
        tya
        bne     :-
done:   lda     #<LBUFF
        sta     ZP1
        lda     #>LBUFF
        sta     ZP1+1
        pla
        sta     TIX
        rts
.endproc

; ENTER file: its lines as if typed; the file's end closes it.
