; The machine-language monitor, in the 2 KiB self-test part of the ROM: it
; is seen at $5000-$57FF only while PORTB bit 7 = 0 and is entered from the
; start screen (boot.s) through MonitorEnter. It reads command lines from E:
; (IOCB 0, GET RECORD) and answers through E:; CIO and the tables it uses
; stay in the main ROM, which is always mapped.
;
; Commands (hex numbers, case does not matter):
;   M [addr [end]]     memory as hex and text, 8 bytes a line
;   C addr bb bb ...   change memory
;   D [addr]           disassemble 8 instructions
;   R [reg value]      show registers, or set A X Y P S or PC
;   G [addr]           run (with the shown registers); RTS comes back
;   B                  cold start: boot the disk again
;   F [D:pattern]      list the files of D: (all without a pattern)
;   L D:name           load and run a program from D: (XIO 40); its RTS
;                      comes back
;   ?                  list the commands
;
; Work area: MONLINE ($0580) for the line, a few bytes after it; the
; registers of G and BRK in page two (korvex.inc).

MONIDX  = MONLINE + MONLLEN     ; parse position
MONTMP  = MONIDX + 1
MONLEN  = MONIDX + 2            ; instruction length
MONCNT  = MONIDX + 3            ; lines left
MONEND  = MONIDX + 4            ; 2 bytes: last address of M
MONHEX  = MONIDX + 6            ; 2 bytes: last number parsed
MONSAVEY = MONIDX + 8           ; 3 bytes of scratch
MONREG  = MONIDX + 11           ; register number of R
MONOLEN = MONIDX + 12           ; bytes in MONOUT
MONOUT  = $0540                 ; output line being built (64 bytes)
MONOMAX = 63

.segment "MONITOR"

        jmp     MonStart        ; $5000: first entry
        jmp     MonReturn       ; $5003: back from G or a BRK

.proc MonStart
        ldx     #$FF
        txs
        cli
        lda     #0
        sta     MONOLEN
        sta     MONSAVA
        sta     MONSAVX
        sta     MONSAVY
        sta     MONFLAG
        sta     MONPC
        sta     MONPTR
        lda     #$30            ; I clear, B and bit 5 as PHP shows them
        sta     MONSAVP
        lda     #$FF
        sta     MONSAVS
        lda     #$06
        sta     MONPC+1
        sta     MONPTR+1
        jmp     MonLoop
.endproc

.proc MonReturn
        ldx     #$FF
        txs
        cli
        lda     #0
        sta     MONOLEN
        lda     MONFLAG
        beq     regs
        lda     #<MsgBrk
        ldy     #>MsgBrk
        jsr     PrintLine
regs:   jsr     ShowRegisters
        ; fall into the command loop
.endproc

.proc MonLoop
        lda     #'>'
        jsr     PutChar
        jsr     FlushOut
        ldx     #0
        lda     #<MONLINE
        sta     ICBAL,x
        lda     #>MONLINE
        sta     ICBAH,x
        lda     #MONLLEN
        sta     ICBLL,x
        lda     #0
        sta     ICBLH,x
        lda     #CMD_GETREC
        sta     ICCOM,x
        jsr     CIOV
        bmi     MonLoop         ; BREAK and the like: a new prompt
        lda     #0
        sta     MONIDX
        jsr     SkipSpaces
        cmp     #EOL
        beq     MonLoop
        inc     MONIDX
        and     #$DF            ; upper case
        ldx     #CommandsEnd-Commands-1
find:   cmp     Commands,x
        beq     found
        dex
        bpl     find
        cmp     #'?' & $DF
        beq     help
        jsr     Error
        jmp     MonLoop
help:   jsr     ShowHelp
        jmp     MonLoop
found:  txa
        asl     a
        tax
        lda     CommandVectors,x
        sta     MONPT2
        lda     CommandVectors+1,x
        sta     MONPT2+1
        jsr     jump
        jmp     MonLoop
jump:   jmp     (MONPT2)
.endproc

Commands:
        .byte   "MCDRGBFL"
CommandsEnd:
CommandVectors:
        .word   CmdMemory, CmdChange, CmdDisassemble, CmdRegisters, CmdGo, CmdBoot
        .word   CmdFiles, CmdLoad

.proc Error
        lda     #<MsgWhat
        ldy     #>MsgWhat
        jmp     PrintLine
.endproc

.proc ShowHelp
        lda     #<MsgHelp
        sta     MONPT2
        lda     #>MsgHelp
        sta     MONPT2+1
line:   ldy     #0
        lda     (MONPT2),y
        beq     done
        lda     MONPT2
        ldy     MONPT2+1
        jsr     PrintLine
        ldy     #0
skip:   lda     (MONPT2),y
        iny
        cmp     #EOL
        bne     skip
        tya
        clc
        adc     MONPT2
        sta     MONPT2
        bcc     line
        inc     MONPT2+1
        bne     line
done:   rts
.endproc

; --- M ---------------------------------------------------------------------
.proc CmdMemory
        lda     #8
        sta     MONCNT
        lda     #$FF            ; no end: 8 lines
        sta     MONEND+1
        jsr     GetHex
        bcs     line
        lda     MONHEX
        sta     MONPTR
        lda     MONHEX+1
        sta     MONPTR+1
        jsr     GetHex
        bcs     line
        lda     MONHEX
        sta     MONEND
        lda     MONHEX+1
        sta     MONEND+1
        lda     #0
        sta     MONCNT          ; until the end address
line:   jsr     PutAddress
        ldy     #0
hex:    jsr     PutSpace
        lda     (MONPTR),y
        jsr     PutHexByte
        iny
        cpy     #8
        bne     hex
        jsr     PutSpace
        ldy     #0
text:   lda     (MONPTR),y
        cmp     #$20
        bcc     dot
        cmp     #$7B
        bcc     show
dot:    lda     #'.'
show:   jsr     PutChar
        iny
        cpy     #8
        bne     text
        jsr     PutEol
        ; next 8 bytes; stop at the end, after 8 lines, or on BREAK
        lda     MONPTR
        clc
        adc     #8
        sta     MONPTR
        lda     MONPTR+1
        adc     #0
        sta     MONPTR+1
        bcs     done            ; wrapped past $FFFF
        lda     BRKKEY
        beq     brkhit
        lda     MONCNT
        beq     toend
        dec     MONCNT
        bne     line
done:   rts
brkhit:    lda     #$FF
        sta     BRKKEY
        rts
toend:  lda     MONEND+1        ; more while MONPTR <= MONEND
        cmp     MONPTR+1
        bcc     done
        bne     line
        lda     MONEND
        cmp     MONPTR
        bcs     line
        rts
.endproc

; --- C ---------------------------------------------------------------------
.proc CmdChange
        jsr     GetHex
        bcs     bad
        lda     MONHEX
        sta     MONPTR
        lda     MONHEX+1
        sta     MONPTR+1
        jsr     GetHex
        bcs     bad
byte:   lda     MONHEX
        ldy     #0
        sta     (MONPTR),y
        inc     MONPTR
        bne     next
        inc     MONPTR+1
next:   jsr     GetHex
        bcc     byte
        rts
bad:    jmp     Error
.endproc

; --- R ---------------------------------------------------------------------
.proc CmdRegisters
        jsr     SkipSpaces
        cmp     #EOL
        bne     set
        jmp     ShowRegisters
set:    and     #$DF
        inc     MONIDX
        ldx     #RegNamesEnd-RegNames-1
find:   cmp     RegNames,x
        beq     found
        dex
        bpl     find
bad:    jmp     Error
found:  cpx     #3              ; 'P': PC when a 'C' follows
        bne     value
        ldy     MONIDX
        lda     MONLINE,y
        and     #$DF
        cmp     #'C'
        bne     value
        inc     MONIDX
        jsr     GetHex
        bcs     bad
        lda     MONHEX
        sta     MONPC
        lda     MONHEX+1
        sta     MONPC+1
        jmp     ShowRegisters
value:  stx     MONREG
        jsr     GetHex
        bcs     bad
        ldx     MONREG
        lda     MONHEX
        sta     MONSAVA,x       ; MONSAVA, MONSAVX, MONSAVY, MONSAVP, MONSAVS
        jmp     ShowRegisters
.endproc

; Order of the saved registers in page two: A, X, Y, P, S.
RegNames:
        .byte   "AXYPS"
RegNamesEnd:

.proc ShowRegisters
        ldx     #0
        ldy     #RegTextPC
        jsr     PutText
        lda     MONPC+1
        jsr     PutHexByte
        lda     MONPC
        jsr     PutHexByte
        ldy     #RegTextA
        jsr     PutText
        lda     MONSAVA
        jsr     PutHexByte
        ldy     #RegTextX
        jsr     PutText
        lda     MONSAVX
        jsr     PutHexByte
        ldy     #RegTextY
        jsr     PutText
        lda     MONSAVY
        jsr     PutHexByte
        ldy     #RegTextP
        jsr     PutText
        lda     MONSAVP
        jsr     PutHexByte
        ldy     #RegTextS
        jsr     PutText
        lda     MONSAVS
        jsr     PutHexByte
        jmp     PutEol
.endproc

; --- G and B -----------------------------------------------------------------
.proc CmdGo
        jsr     GetHex
        bcs     saved
        lda     MONHEX
        sta     MONPC
        lda     MONHEX+1
        sta     MONPC+1
saved:  lda     MONPC
        sta     MONTGT
        lda     MONPC+1
        sta     MONTGT+1
        jmp     MonitorGo       ; main ROM: switches this part out first
.endproc

CmdBoot = COLDSV

; --- F and L -----------------------------------------------------------------
MON_IOCB = $10                  ; IOCB 1 for the files of F and L

; IOCB 1's buffer = the name after the command (MONLINE + MONIDX), or
; "D:*.*" when there is none and C is clear on entry; C set: no name.
.proc NameArg
        php
        jsr     SkipSpaces
        ldx     #MON_IOCB
        cmp     #EOL
        bne     given
        plp
        bcs     none
        lda     #<MonAllFiles
        sta     ICBAL,x
        lda     #>MonAllFiles
        sta     ICBAH,x
        clc
        rts
given:  plp
        lda     MONIDX
        clc
        adc     #<MONLINE
        sta     ICBAL,x
        lda     #>MONLINE
        adc     #0
        sta     ICBAH,x
        clc
none:   rts
.endproc

.proc CmdFiles
        clc
        jsr     NameArg
        lda     #CMD_OPEN
        sta     ICCOM,x
        lda     #6              ; directory
        sta     ICAX1,x
        lda     #0
        sta     ICAX2,x
        jsr     CIOV
        bmi     fail
line:   ldx     #MON_IOCB
        lda     #CMD_GETREC
        sta     ICCOM,x
        lda     #<MONOUT
        sta     ICBAL,x
        lda     #>MONOUT
        sta     ICBAH,x
        lda     #MONOMAX
        sta     ICBLL,x
        lda     #0
        sta     ICBLH,x
        jsr     CIOV
        bmi     end
        lda     #<MONOUT
        ldy     #>MONOUT
        jsr     PrintLine
        jmp     line
end:    cpy     #ST_EOF
        beq     close
fail:   jsr     PrintError
close:  ldx     #MON_IOCB
        lda     #CMD_CLOSE
        sta     ICCOM,x
        jmp     CIOV
.endproc

.proc CmdLoad
        sec
        jsr     NameArg
        bcs     bad
        lda     #XIO_BINARY_LOAD
        sta     ICCOM,x
        jsr     MonitorLoad     ; main ROM: this part is switched out meanwhile
        tya
        bmi     PrintError
        rts
bad:    jmp     Error
.endproc

; "ERROR nnn" for the status in Y.
.proc PrintError
        tya
        pha
        ldy     #TxtError
        jsr     PutText
        pla
        ldx     #'0'-1
        sec
hund:   inx
        sbc     #100
        bcs     hund
        adc     #100
        pha
        txa
        jsr     PutChar
        pla
        ldx     #'0'-1
        sec
tens:   inx
        sbc     #10
        bcs     tens
        adc     #'0'+10
        pha
        txa
        jsr     PutChar
        pla
        jsr     PutChar
        jmp     PutEol
.endproc

; --- D ---------------------------------------------------------------------
.proc CmdDisassemble
        jsr     GetHex
        bcs     from
        lda     MONHEX
        sta     MONPTR
        lda     MONHEX+1
        sta     MONPTR+1
from:   lda     #8
        sta     MONCNT
line:   jsr     PutAddress
        ldy     #0
        lda     (MONPTR),y
        tax
        lda     DisMode,x
        sta     MONTMP          ; mode
        tax
        lda     ModeLength,x
        sta     MONLEN
        ; the instruction bytes, padded to three
        ldy     #0
bytes:  jsr     PutSpace
        cpy     MONLEN
        bcs     pad
        lda     (MONPTR),y
        jsr     PutHexByte
        jmp     nextb
pad:    jsr     PutSpace
        jsr     PutSpace
nextb:  iny
        cpy     #3
        bne     bytes
        jsr     PutSpace
        ; mnemonic
        ldy     #0
        lda     (MONPTR),y
        tax
        lda     DisMnemonic,x
        sta     MONSAVEY
        asl     a
        clc
        adc     MONSAVEY        ; x 3
        tax
        lda     DisNames,x
        jsr     PutChar
        lda     DisNames+1,x
        jsr     PutChar
        lda     DisNames+2,x
        jsr     PutChar
        ; operand
        ldx     MONTMP
        beq     end
        jsr     PutSpace
        ldx     MONTMP
        lda     ModePrefix,x
        tay
        jsr     PutText
        ldx     MONTMP
        cpx     #12
        beq     rel
        lda     MONLEN
        cmp     #3
        bne     one
        ldy     #2
        lda     (MONPTR),y
        jsr     PutHexByte
one:    lda     MONLEN
        cmp     #2
        bcc     suffix
        ldy     #1
        lda     (MONPTR),y
        jsr     PutHexByte
        jmp     suffix
rel:    ; target = address + 2 + offset
        ldy     #1
        lda     (MONPTR),y
        sta     MONHEX
        lda     #0
        bit     MONHEX
        bpl     fwd
        lda     #$FF
fwd:    sta     MONHEX+1
        lda     MONPTR
        clc
        adc     #2
        pha
        lda     MONPTR+1
        adc     #0
        tay
        pla
        clc
        adc     MONHEX
        pha
        tya
        adc     MONHEX+1
        jsr     PutHexByte
        pla
        jsr     PutHexByte
suffix: ldx     MONTMP
        lda     ModeSuffix,x
        tay
        jsr     PutText
end:    jsr     PutEol
        lda     MONPTR
        clc
        adc     MONLEN
        sta     MONPTR
        bcc     more
        inc     MONPTR+1
more:   dec     MONCNT
        beq     done
        jmp     line
done:   rts
.endproc

ModeLength:
        .byte   1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 2
ModePrefix:
        .byte   TxtNone, TxtA, TxtImm, TxtDollar, TxtDollar, TxtDollar
        .byte   TxtParen, TxtParen, TxtDollar, TxtDollar, TxtDollar, TxtParen, TxtDollar
ModeSuffix:
        .byte   TxtNone, TxtNone, TxtNone, TxtNone, TxtX, TxtY
        .byte   TxtXParen, TxtParenY, TxtNone, TxtX, TxtY, TxtParenEnd, TxtNone

; --- input helpers -----------------------------------------------------------

; A = the character at MONIDX after spaces (and prompt marks).
.proc SkipSpaces
loop:   ldy     MONIDX
        lda     MONLINE,y
        cmp     #' '
        beq     skip
        cmp     #'>'
        bne     done
skip:   inc     MONIDX
        bne     loop
done:   rts
.endproc

; MONHEX = the hex number at MONIDX (after spaces), up to 4 digits.
; C set when there is none.
.proc GetHex
        jsr     SkipSpaces
        lda     #0
        sta     MONHEX
        sta     MONHEX+1
        sta     MONTMP          ; digits seen
digit:  ldy     MONIDX
        lda     MONLINE,y
        cmp     #'0'
        bcc     end
        cmp     #'9'+1
        bcc     num
        and     #$DF
        cmp     #'A'
        bcc     end
        cmp     #'F'+1
        bcs     end
        sbc     #'A'-10-1       ; C clear here: subtracts one more
        jmp     add
num:    and     #$0F
add:    ldx     #4
shift:  asl     MONHEX
        rol     MONHEX+1
        dex
        bne     shift
        ora     MONHEX
        sta     MONHEX
        inc     MONTMP
        inc     MONIDX
        bne     digit
end:    lda     MONTMP
        beq     none
        clc
        rts
none:   sec
        rts
.endproc

; --- output helpers ----------------------------------------------------------

; One character into the output line; an EOL (or a full line) sends it
; to E: (IOCB 0) in one CIO call. X and Y kept.
.proc PutChar
        stx     MONSAVEY+1
        sty     MONSAVEY+2
        ldx     MONOLEN
        sta     MONOUT,x
        inc     MONOLEN
        cmp     #EOL
        beq     flush
        cpx     #MONOMAX-1
        bcc     done
flush:  jsr     FlushOut
done:   ldx     MONSAVEY+1
        ldy     MONSAVEY+2
        rts
.endproc

; Sends the output line built so far.
.proc FlushOut
        lda     MONOLEN
        beq     done
        ldx     #0
        sta     ICBLL,x
        lda     #0
        sta     ICBLH,x
        sta     MONOLEN
        lda     #CMD_PUTCHR
        sta     ICCOM,x
        lda     #<MONOUT
        sta     ICBAL,x
        lda     #>MONOUT
        sta     ICBAH,x
        jsr     CIOV
done:   rts
.endproc

PutSpace:
        lda     #' '
        jmp     PutChar
PutEol:
        lda     #EOL
        jmp     PutChar

; MONPTR as four hex digits.
.proc PutAddress
        lda     MONPTR+1
        jsr     PutHexByte
        lda     MONPTR
        jmp     PutHexByte
.endproc

; A as two hex digits. X and Y kept.
.proc PutHexByte
        pha
        lsr     a
        lsr     a
        lsr     a
        lsr     a
        jsr     digit
        pla
        and     #$0F
digit:  cmp     #10
        bcc     num
        adc     #'A'-10-1-'0'   ; C set here: adds one more
num:    adc     #'0'
        jmp     PutChar
.endproc

; The short text number Y of MonTexts (0-ended). X kept.
.proc PutText
loop:   lda     MonTexts,y
        beq     done
        jsr     PutChar
        iny
        bne     loop
done:   rts
.endproc

; --- texts (main ROM) ----------------------------------------------------------
.segment "MONTAB"

MsgBrk:
        .byte   "BRK", EOL
MsgWhat:
        .byte   "?", EOL
MonAllFiles:
        .byte   "D:*.*", EOL
MsgHelp:
        .byte   "M addr [end]   show memory", EOL
        .byte   "C addr bb ..   change memory", EOL
        .byte   "D [addr]       disassemble", EOL
        .byte   "R [reg val]    show, set A X Y P S PC", EOL
        .byte   "G [addr]       go; RTS comes back", EOL
        .byte   "B              boot the disk again", EOL
        .byte   "F [D:pattern]  list the files of D:", EOL
        .byte   "L D:name       load and run a program", EOL
        .byte   0

; Short 0-ended texts, reached by their offset in MonTexts.
MonTexts:
TxtNoneL:     .byte 0
TxtAL:        .byte "A", 0
TxtImmL:      .byte "#$", 0
TxtDollarL:   .byte "$", 0
TxtParenL:    .byte "($", 0
TxtXL:        .byte ",X", 0
TxtYL:        .byte ",Y", 0
TxtXParenL:   .byte ",X)", 0
TxtParenYL:   .byte "),Y", 0
TxtParenEndL: .byte ")", 0
TxtPCL:       .byte "PC=", 0
TxtRegAL:     .byte " A=", 0
TxtRegXL:     .byte " X=", 0
TxtRegYL:     .byte " Y=", 0
TxtRegPL:     .byte " P=", 0
TxtRegSL:     .byte " S=", 0
TxtErrorL:    .byte "ERROR ", 0
MonTextsEnd:
        .assert MonTextsEnd - MonTexts < 256, error, "monitor texts too long"

TxtNone     = TxtNoneL - MonTexts
TxtA        = TxtAL - MonTexts
TxtImm      = TxtImmL - MonTexts
TxtDollar   = TxtDollarL - MonTexts
TxtParen    = TxtParenL - MonTexts
TxtX        = TxtXL - MonTexts
TxtY        = TxtYL - MonTexts
TxtXParen   = TxtXParenL - MonTexts
TxtParenY   = TxtParenYL - MonTexts
TxtParenEnd = TxtParenEndL - MonTexts
RegTextPC   = TxtPCL - MonTexts
RegTextA    = TxtRegAL - MonTexts
RegTextX    = TxtRegXL - MonTexts
RegTextY    = TxtRegYL - MonTexts
RegTextP    = TxtRegPL - MonTexts
RegTextS    = TxtRegSL - MonTexts
TxtError    = TxtErrorL - MonTexts
