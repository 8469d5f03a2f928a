; K: keyboard handler and the key-code to ATASCII table.
;
; The keyboard IRQ (interrupts.s) leaves the raw key code in CH: 6-bit key
; number, bit 6 = SHIFT, bit 7 = CONTROL; $FF = no key. K: GET waits for a
; code, empties CH, looks the code up in the 192-byte table that KEYDEF
; points to (64 codes alone, 64 with SHIFT, 64 with CONTROL) and applies the
; caps lock (SHFLOK) and the inverse key (INVFLG). SHIFT+CONTROL codes give
; nothing. cc65's cgetc calls GET directly through $E424/$E425 with no CIO
; set-up and X undefined, so nothing here depends on X or an open IOCB.
;
; Private table encoding: values that no key ever returns as a character
; ($80-$85) stand for actions.

KC_NONE   = $80                ; no character: wait for the next key
KC_INVERT = $81                ; inverse key: INVFLG toggles
KC_CAPS   = $82                ; CAPS alone: lower case <-> caps lock
KC_SCAPS  = $83                ; SHIFT+CAPS: caps lock
KC_CCAPS  = $84                ; CONTROL+CAPS: control lock
KC_EOF    = $85                ; CONTROL-3: end of file (status 136)

.segment "LOWCODE"

KeyboardInit:
        rts

; OPEN, CLOSE, STATUS: nothing to do.
KeyOk:
        ldy     #ST_OK
        rts

; GET: returns the next key's ATASCII in A with Y = 1; Y = 136 for CTRL-3,
; 128 when BREAK was pressed.
.proc KeyGet
wait:   lda     BRKKEY
        beq     brkhit
        lda     CH
        cmp     #$FF
        beq     wait
        ldx     #$FF
        stx     CH
        cmp     #$C0            ; SHIFT+CONTROL: nothing
        bcs     wait
        tay
        lda     (KEYDEF),y
        cmp     #KC_NONE
        beq     wait
        cmp     #KC_INVERT
        bne     caps
        lda     INVFLG
        eor     #$80
        sta     INVFLG
        jmp     wait
caps:   cmp     #KC_CAPS
        bne     scaps
        lda     SHFLOK
        beq     lock
        lda     #$00
        beq     setlock
lock:   lda     #$40
setlock:
        sta     SHFLOK
        jmp     wait
scaps:  cmp     #KC_SCAPS
        bne     ccaps
        lda     #$40
        bne     setlock
ccaps:  cmp     #KC_CCAPS
        bne     eof
        lda     #$80
        bne     setlock
eof:    cmp     #KC_EOF
        bne     letter
        ldy     #ST_EOF
        rts
letter:
        ; lower-case letters follow the caps lock
        cmp     #$61
        bcc     inverse
        cmp     #$7B
        bcs     inverse
        ldx     SHFLOK
        beq     inverse
        bmi     control
        sec
        sbc     #$20            ; caps lock: upper case
        jmp     inverse
control:
        sec
        sbc     #$60            ; control lock: $01-$1A
inverse:
        ldx     INVFLG
        beq     done
        jsr     IsEditorCode
        bcs     done
        eor     #$80
done:   sta     ATACHR
        ldy     #ST_OK
        rts
brkhit:    lda     #$FF
        sta     BRKKEY
        ldy     #ST_BREAK
        rts
.endproc

; C set when A is an editor command code ($1B-$1F, $7D-$7F, $9B-$9F,
; $FD-$FF), which the inverse key leaves alone. A is kept.
.proc IsEditorCode
        pha
        and     #$7F
        cmp     #$1B
        bcc     no
        cmp     #$20
        bcc     yes
        cmp     #$7D
        bcc     no
yes:    pla
        sec
        rts
no:     pla
        clc
        rts
.endproc

; The table of key numbers $00-$3F: alone, with SHIFT, with CONTROL.
; Row labels are the key numbers.
KeyTable:
; alone
        .byte   $6C, $6A, $3B, KC_NONE, KC_NONE, $6B, $2B, $2A  ; $00 L J ; F1 F2 K + *
        .byte   $6F, KC_NONE, $70, $75, EOL, $69, $2D, $3D       ; $08 O - P U RET I - =
        .byte   $76, KC_NONE, $63, KC_NONE, KC_NONE, $62, $78, $7A ; $10 V HELP C F3 F4 B X Z
        .byte   $34, KC_NONE, $33, $36, $1B, $35, $32, $31       ; $18 4 - 3 6 ESC 5 2 1
        .byte   $2C, $20, $2E, $6E, KC_NONE, $6D, $2F, KC_INVERT ; $20 , SP . N - M / INV
        .byte   $72, KC_NONE, $65, $79, $7F, $74, $77, $71       ; $28 R - E Y TAB T W Q
        .byte   $39, KC_NONE, $30, $37, $7E, $38, $3C, $3E       ; $30 9 - 0 7 DEL 8 < >
        .byte   $66, $68, $64, KC_NONE, KC_CAPS, $67, $73, $61  ; $38 F H D - CAPS G S A
; with SHIFT
        .byte   $4C, $4A, $3A, KC_NONE, KC_NONE, $4B, $5C, $5E  ; $40
        .byte   $4F, KC_NONE, $50, $55, EOL, $49, $5F, $7C       ; $48
        .byte   $56, KC_NONE, $43, KC_NONE, KC_NONE, $42, $58, $5A ; $50
        .byte   $24, KC_NONE, $23, $26, $1B, $25, $22, $21       ; $58
        .byte   $5B, $20, $5D, $4E, KC_NONE, $4D, $3F, KC_INVERT ; $60
        .byte   $52, KC_NONE, $45, $59, $9F, $54, $57, $51       ; $68
        .byte   $28, KC_NONE, $29, $27, $9C, $40, $7D, $9D       ; $70
        .byte   $46, $48, $44, KC_NONE, KC_SCAPS, $47, $53, $41 ; $78
; with CONTROL
        .byte   $0C, $0A, $7B, KC_NONE, KC_NONE, $0B, $1E, $1F  ; $80
        .byte   $0F, KC_NONE, $10, $15, EOL, $09, $1C, $1D       ; $88
        .byte   $16, KC_NONE, $03, KC_NONE, KC_NONE, $02, $18, $1A ; $90
        .byte   KC_NONE, KC_NONE, KC_EOF, KC_NONE, $1B, KC_NONE, $FD, KC_NONE ; $98
        .byte   $00, $20, $60, $0E, KC_NONE, $0D, KC_NONE, KC_INVERT ; $A0
        .byte   $12, KC_NONE, $05, $19, $9E, $14, $17, $11       ; $A8
        .byte   KC_NONE, KC_NONE, KC_NONE, KC_NONE, $FE, KC_NONE, $7D, $FF ; $B0
        .byte   $06, $08, $04, KC_NONE, KC_CCAPS, $07, $13, $01 ; $B8
KeyTableEnd:
        .assert KeyTableEnd - KeyTable = 192, error, "key table size"
