; Names, syntax descriptors and dispatch tables.

.macro  NAME str
        .repeat .strlen(str)-1, i
        .byte   .strat(str, i)
        .endrepeat
        .byte   .strat(str, .strlen(str)-1) | $80
.endmacro

.segment "COLD"
; Statement names in token order ($00-$37); the implied LET has none.
StmtNames:
        NAME    "REM"
        NAME    "DATA"
        NAME    "INPUT"
        NAME    "COLOR"
        NAME    "LIST"
        NAME    "ENTER"
        NAME    "LET"
        NAME    "IF"
        NAME    "FOR"
        NAME    "NEXT"
        NAME    "GOTO"
        NAME    "GO TO"
        NAME    "GOSUB"
        NAME    "TRAP"
        NAME    "BYE"
        NAME    "CONT"
        NAME    "COM"
        NAME    "CLOSE"
        NAME    "CLR"
        NAME    "DEG"
        NAME    "DIM"
        NAME    "END"
        NAME    "NEW"
        NAME    "OPEN"
        NAME    "LOAD"
        NAME    "SAVE"
        NAME    "STATUS"
        NAME    "NOTE"
        NAME    "POINT"
        NAME    "XIO"
        NAME    "ON"
        NAME    "POKE"
        NAME    "PRINT"
        NAME    "RAD"
        NAME    "READ"
        NAME    "RESTORE"
        NAME    "RETURN"
        NAME    "RUN"
        NAME    "STOP"
        NAME    "POP"
        NAME    "?"
        NAME    "GET"
        NAME    "PUT"
        NAME    "GRAPHICS"
        NAME    "PLOT"
        NAME    "POSITION"
        NAME    "DOS"
        NAME    "DRAWTO"
        NAME    "SETCOLOR"
        NAME    "LOCATE"
        NAME    "SOUND"
        NAME    "LPRINT"
        NAME    "CSAVE"
        NAME    "CLOAD"
        .byte   $80             ; $36 implied LET: never matches
        NAME    "ERROR-"

; Operator and function names in token order from $12 (',').
OpNames:
        NAME    ","             ; $12
        NAME    "$"
        NAME    ":"
        NAME    ";"
        .byte   EOL             ; $16 end of line
        NAME    "GOTO"
        NAME    "GOSUB"
        NAME    "TO"
        NAME    "STEP"
        NAME    "THEN"
        NAME    "#"             ; $1C
        NAME    "<="
        NAME    "<>"
        NAME    ">="
        NAME    "<"
        NAME    ">"
        NAME    "="
        NAME    "^"
        NAME    "*"
        NAME    "+"
        NAME    "-"
        NAME    "/"
        NAME    "NOT"
        NAME    "OR"
        NAME    "AND"
        NAME    "("             ; $2B
        NAME    ")"
        NAME    "="
        NAME    "="
        NAME    "<="            ; $2F
        NAME    "<>"
        NAME    ">="
        NAME    "<"
        NAME    ">"
        NAME    "="
        NAME    "+"             ; $35
        NAME    "-"
        NAME    "("             ; $37
        NAME    "("
        NAME    "("
        NAME    "("
        NAME    "("
        NAME    ","             ; $3C
        NAME    "STR$"          ; $3D
        NAME    "CHR$"
        NAME    "USR"
        NAME    "ASC"
        NAME    "VAL"
        NAME    "LEN"
        NAME    "ADR"
        NAME    "ATN"
        NAME    "COS"
        NAME    "PEEK"
        NAME    "SIN"
        NAME    "RND"
        NAME    "FRE"
        NAME    "EXP"
        NAME    "LOG"
        NAME    "CLOG"
        NAME    "SQR"
        NAME    "SGN"
        NAME    "ABS"
        NAME    "INT"
        NAME    "PADDLE"
        NAME    "STICK"
        NAME    "PTRIG"
        NAME    "STRIG"         ; $54

; Functions: bit 7 the result is a string; bits 0-1 the argument: 0 a
; number, 1 a string, 2 a list of numbers.
FuncSyn:
        .byte   $80, $80, $02, $01, $01, $01, $01      ; STR$ CHR$ USR ASC VAL LEN ADR
        .byte   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0

.segment "HOT"
FuncExec:
        .word   FuncStrS-1, FuncChrS-1, FuncUsr-1, FuncAsc-1, FuncVal-1
        .word   FuncLen-1, FuncAdr-1, Cold_FuncAtn-1, Cold_FuncCos-1, FuncPeek-1
        .word   Cold_FuncSin-1, FuncRnd-1, FuncFre-1, FuncExp-1, FuncLog-1
        .word   FuncClog-1, FuncSqr-1, FuncSgn-1, FuncAbs-1, FuncIntF-1
        .word   FuncPaddle-1, FuncStick-1, FuncPtrig-1, FuncStrig-1

; Precedence of the binary operators $1D-$2A (0: not one).
PrecTab:
        .byte   4, 4, 4, 4, 4, 4        ; <= <> >= < > =
        .byte   7, 6, 5, 5, 6           ; ^ * + - /
        .byte   0, 1, 2                 ; NOT OR AND

; * + - / in the floating-point package.
ArithTab:
        .byte   <FMUL, <FADD, <FSUB, <FDIV
        .byte   >FMUL, >FADD, >FSUB, >FDIV

; Which outcomes (bit 0 less, 1 equal, 2 greater) make <= <> >= < > = true.
CmpMask:
        .byte   3, 5, 6, 1, 4, 2
BitTab: .byte   1, 2, 4

.segment "COLD"
; Syntax of each statement (codes S_... in tokenize.s).
SynTab:
        .word   SynNone, SynNone, SynInputD, Syn1N      ; REM DATA INPUT COLOR
        .word   SynListD, Syn1S, SynLetD, SynIfD        ; LIST ENTER LET IF
        .word   SynForD, SynVar, Syn1N, Syn1N           ; FOR NEXT GOTO GO TO
        .word   Syn1N, Syn1N, SynNone, SynNone          ; GOSUB TRAP BYE CONT
        .word   SynDimD, SynHash, SynNone, SynNone      ; COM CLOSE CLR DEG
        .word   SynDimD, SynNone, SynNone, SynOpen      ; DIM END NEW OPEN
        .word   Syn1S, Syn1S, SynHashV, SynNote         ; LOAD SAVE STATUS NOTE
        .word   SynPoint, SynXio, SynOnD, Syn2N         ; POINT XIO ON POKE
        .word   SynPrintD, SynNone, SynVarListD, SynOptN ; PRINT RAD READ RESTORE
        .word   SynNone, SynOptS, SynNone, SynNone      ; RETURN RUN STOP POP
        .word   SynPrintD, SynHashV, SynHashN, Syn1N    ; ? GET PUT GRAPHICS
        .word   Syn2N, Syn2N, SynNone, Syn2N            ; PLOT POSITION DOS DRAWTO
        .word   Syn3N, SynLocate, Syn4N, SynPrintD      ; SETCOLOR LOCATE SOUND LPRINT
        .word   SynNone, SynNone, SynLetD, SynNone      ; CSAVE CLOAD (LET) ERROR-

SynNone:    .byte S_END
Syn1N:      .byte S_NUM, S_END
Syn2N:      .byte S_NUM, S_COM, S_NUM, S_END
Syn3N:      .byte S_NUM, S_COM, S_NUM, S_COM, S_NUM, S_END
Syn4N:      .byte S_NUM, S_COM, S_NUM, S_COM, S_NUM, S_COM, S_NUM, S_END
Syn1S:      .byte S_STR, S_END
SynVar:     .byte S_VAR, S_END
SynOptN:    .byte S_OPT, S_NUM, S_END
SynOptS:    .byte S_OPT, S_STR, S_END
SynHash:    .byte S_HASH, S_END
SynHashV:   .byte S_HASH, S_COM, S_VAR, S_END
SynHashN:   .byte S_HASH, S_COM, S_NUM, S_END
SynNote:    .byte S_HASH, S_COM, S_VAR, S_COM, S_VAR, S_END
SynPoint:   .byte S_HASH, S_COM, S_NUM, S_COM, S_NUM, S_END
SynOpen:    .byte S_HASH, S_COM, S_NUM, S_COM, S_NUM, S_COM, S_STR, S_END
SynXio:     .byte S_NUM, S_COM, S_HASH, S_COM, S_NUM, S_COM, S_NUM, S_COM, S_STR, S_END
SynLocate:  .byte S_NUM, S_COM, S_NUM, S_COM, S_VAR, S_END
SynInputD:  .byte S_RTN
            .word SynInput-1
SynListD:   .byte S_RTN
            .word SynList-1
SynLetD:    .byte S_RTN
            .word SynLet-1
SynIfD:     .byte S_RTN
            .word SynIf-1
SynForD:    .byte S_RTN
            .word SynFor-1
SynDimD:    .byte S_RTN
            .word SynDim-1
SynOnD:     .byte S_RTN
            .word SynOn-1
SynPrintD:  .byte S_RTN
            .word SynPrint-1
SynVarListD: .byte S_RTN
            .word SynVarList-1

.segment "HOT"
; Statement routines (address - 1), in token order.
StmtExec:
        .word   XRem-1, XRem-1, XInput-1, XColor-1
        .word   Cold_XList-1, Cold_XEnter-1, XLet-1, XIf-1
        .word   XFor-1, XNext-1, XGoto-1, XGoto-1
        .word   XGosub-1, Cold_XTrap-1, Cold_XBye-1, Cold_XCont-1
        .word   XDim-1, Cold_XClose-1, Cold_XClr-1, Cold_XDeg-1
        .word   XDim-1, Cold_XEnd-1, Cold_XNew-1, Cold_XOpen-1
        .word   Cold_XLoad-1, Cold_XSave-1, Cold_XStatus-1, Cold_XNote-1
        .word   Cold_XPoint-1, Cold_XXio-1, XOn-1, XPoke-1
        .word   XPrint-1, Cold_XRad-1, XRead-1, Cold_XRestore-1
        .word   XReturn-1, Cold_XRun-1, XStop-1, XPop-1
        .word   XPrint-1, XGet-1, XPut-1, Cold_XGraphics-1
        .word   XPlot-1, XPosition-1, Cold_XDos-1, XDrawto-1
        .word   XSetcolor-1, XLocate-1, XSound-1, Cold_XLprint-1
        .word   Cold_XCsave-1, Cold_XCload-1, XLet-1, XErrLine-1
