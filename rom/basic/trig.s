; SIN, COS and ATN (not yet written: error 3 for now).
FuncSin:
FuncCos:
FuncAtn:
        jsr     FuncArg
        lda     #E_VALUE
        jmp     Error
