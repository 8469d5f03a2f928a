; Boot sectors for the S: test (loaded at $3000): opens graphics 8 with the
; text window on IOCB 6, plots one pixel, prints a line to E: (the text
; window), then opens graphics 7 without a window on IOCB 5, plots, and
; prints again to E: (which goes back to the text screen). Results in
; page 6; $06FF = 1 when done.
.include "atari.inc"

        .org    $3000
        .byte   0, 3            ; three boot sectors
        .word   $3000
        .word   InitRts
        ; --- graphics 8 with text window
        ldx     #$60
        lda     #8
        ldy     #$1C            ; read/write + text window
        jsr     OpenS
        sty     $0600
        lda     DINDEX
        sta     $0601
        ; copies of what the test checks, before E: output changes anything
        lda     SAVMSC
        sta     $0602
        lda     SAVMSC+1
        sta     $0603
        lda     SDLSTL
        sta     $0604
        lda     SDLSTH
        sta     $0605
        lda     TXTMSC
        sta     $0606
        lda     TXTMSC+1
        sta     $0607
        lda     #10             ; pixel (row 10, column 100) in colour 1
        sta     ROWCRS
        lda     #100
        sta     COLCRS
        lda     #0
        sta     COLCRS+1
        ldx     #$60
        lda     #1
        jsr     PutByte
        sty     $0608
        ; read it back: GET at the same place
        lda     #10
        sta     ROWCRS
        lda     #100
        sta     COLCRS
        ldx     #$60
        jsr     GetByte
        sta     $0609
        sty     $060A
        ; E: output: goes to the text window
        lda     #<Hello
        ldy     #>Hello
        jsr     PrintE
        sty     $060B
        lda     DINDEX
        sta     $060C           ; still 8
        lda     ROWCRS
        sta     $060D           ; graphics cursor kept: row 10
        ; --- graphics 7, full screen, on IOCB 5
        ldx     #$50
        lda     #7
        ldy     #$0C
        jsr     OpenS
        sty     $0610
        lda     BOTSCR
        sta     $0611
        lda     #0
        sta     ROWCRS
        sta     COLCRS
        ldx     #$50
        lda     #3              ; colour 3 at (0, 0): bits 7-6 of the first byte
        jsr     PutByte
        ldy     #0
        lda     (SAVMSC),y
        sta     $0612
        ; E: output now reopens the text screen
        lda     #<Back
        ldy     #>Back
        jsr     PrintE
        sty     $0613
        lda     DINDEX
        sta     $0614
        ; a screen that would go below APPMHI is refused (147)
        lda     #$00
        sta     APPMHI
        lda     #$B0
        sta     APPMHI+1
        ldx     #$40
        lda     #8
        ldy     #$1C
        jsr     OpenS
        sty     $0618
        lda     DINDEX
        sta     $0619
        lda     #1
        sta     $06FF
Loop:   jmp     Loop

; OPEN "S:" on IOCB X with mode A, ICAX1 Y.
OpenS:  sta     ICAX2,x
        tya
        sta     ICAX1,x
        lda     #CMD_OPEN_
        sta     ICCOM,x
        lda     #<SName
        sta     ICBAL,x
        lda     #>SName
        sta     ICBAH,x
        jmp     CIOV
; PUT CHARACTERS of length 0 (the byte in A) on IOCB X.
PutByte:
        pha
        lda     #$0B
        sta     ICCOM,x
        lda     #0
        sta     ICBLL,x
        sta     ICBLH,x
        pla
        jmp     CIOV
; GET CHARACTERS of length 0 on IOCB X.
GetByte:
        lda     #$07
        sta     ICCOM,x
        lda     #0
        sta     ICBLL,x
        sta     ICBLH,x
        jmp     CIOV
; PUT RECORD of the text at A/Y on IOCB 0.
PrintE: ldx     #0
        sta     ICBAL,x
        tya
        sta     ICBAH,x
        lda     #$09
        sta     ICCOM,x
        lda     #64
        sta     ICBLL,x
        lda     #0
        sta     ICBLH,x
        jmp     CIOV
InitRts:
        rts
CMD_OPEN_ = 3
SName:  .byte   "S:", $9B
Hello:  .byte   "IN THE WINDOW", $9B
Back:   .byte   "TEXT AGAIN", $9B
        .res    $3000 + 384 - *, 0
