; Korvex demo disk: eight pages that show what the emulated machine does.
;
;   1 TEXT      one line in each character mode 2-7 (inverse and lower case in
;               mode 3), one line in each playfield width
;   2 BITMAPS   a band in each map mode 8-F, mode F under the three GTIA modes
;   3 RASTER    display-list interrupts and WSYNC: a new colour every text row,
;               every scan line, and in the middle of a line
;   4 SCROLL    a marquee scrolled with HSCROL, a window scrolled with VSCROL
;   5 INPUT     key code, shift, control, console keys, joystick, trigger
;   6 SOUND     a tune on POKEY channels 1 and 2, the channel registers, keys
;               0-7 playing each distortion on channel 3 (heard with the full
;               machine, korvex -x; without it the page works, silently)
;   7 PLAYERS   players and missiles: the three sizes in one-line and
;               two-line resolution, the fifth player and multicolour players,
;               a priority table (PRIOR 1, 2, 4, 8 and the black of $0A) and
;               the 16 collision registers read every frame (seen with the
;               full machine, korvex -x; without it the page shows its text
;               and collision registers that read 0)
;   8 MACHINE   the machine it runs on, found as programs find it: the video
;               standard from GTIA's PAL register, the extra memory banks
;               PORTB switches in at $4000, and a second POKEY at $D210
;
; SELECT (released) shows the next page, START (released) pauses and resumes
; the animation. The program is booted by the standard disk boot: sector 1
; holds the boot header, the operating system loads the first stage (the
; header's sector count: everything page 1 needs) to $0800 and calls the boot
; continuation at $0806, then the init address. Page 1 goes on screen at once
; and the rest of the image is read through SIOV, sector by sector, behind it:
; at the drive's 900 cycles a byte a sector takes 3.5 frames, so a one-stage
; boot of the whole image would keep the screen dark for over two seconds.
;
; Beyond the boot and SIOV the demo needs nothing of the operating system
; but the NMI dispatch through VDSLST: it polls VCOUNT for the vertical blank, writes
; the display list address, DMACTL, CHBASE, PRIOR, the colours, HSCROL, VSCROL
; and NMIEN itself every frame, and reads CONSOL, KBCODE, SKSTAT, PORTA and
; TRIG0 directly. The shadows get the same values, so the system's own
; vertical-blank copy (if it runs) changes nothing.
;
; Frame timing it relies on (PAL): VCOUNT reads 124 from scan line 248, the
; first line after the display; the display list is read again from line 8,
; about 7 000 processor cycles later. A WSYNC write resumes the processor at
; cycle 98 of a line, in the right border; a colour written then shows from
; the next line on.

        .setcpu "6502"
        .include "atari.inc"

CHSET   = $2800                 ; character set: ROM font copy + demo glyphs (1 KiB)
DLBUF   = $2C00                 ; display list of the page on screen (one 1 KiB block)
SCR     = $3000                 ; screen memory of the page on screen (one 4 KiB block)
SCR_END = $4000

ROWB    = 40                    ; bytes per text row of the screen grid

PAGES   = 8
VBLANK_LINE = 124               ; VCOUNT from scan line 248 on

; Page 1: lines of other widths live outside the 40-column grid.
WIDE    = SCR + $300            ; 48 characters
; Page 2: the map-mode bands, made at page entry.
BAND8   = SCR + $400            ; 10 bytes x 1 mode line
BAND9   = SCR + $410            ; 10 x 2
BANDA   = SCR + $430            ; 20 x 2
BANDB   = SCR + $460            ; 20 x 4
BANDC   = SCR + $4C0            ; 20 x 8
BANDD   = SCR + $560            ; 40 x 4
BANDE   = SCR + $600            ; 40 x 8
BANDF   = SCR + $740            ; 40 x 8, hi-res
BANDG   = SCR + $880            ; 40 x 8, the nibble ramp shown under the GTIA modes
; Page 4: marquee text (twice over) and the scrolled window's text rows.
MQ      = SCR + $400
WIN     = SCR + $600
WIN_ROWS = 16                   ; distinct rows; 6 more repeat the first ones

; Page 7: the player/missile area (PMBASE $40: one-line resolution; $48:
; two-line) and the display-list interrupts that set up each band.
PM1     = $4000                 ; one-line: missiles +$300, player n +$400 + n * $100
PM2     = $4800                 ; two-line: missiles +$180, player n +$200 + n * $80
PM_DLIS = 7

; Page 3: kernel geometry.
BAR_LINES = 64                  ; scan lines with a colour each (WSYNC kernel)
SPLIT_LINES = 48                ; scan lines with a colour change mid-line
SPLIT_LEFT  = $96               ; COLBK left of the split
SPLIT_RIGHT = $2A               ; COLBK right of the split
SLED_LEN    = 50                ; CMP #$C9 sled: entering m bytes before its end costs m + 3 cycles

; ---------------------------------------------------------------------------
        .zeropage
src:    .res 2                  ; copy / print source
dst:    .res 2                  ; copy / print destination
tmp:    .res 2
vec:    .res 2                  ; indirect call target
kptr:   .res 2                  ; page 3: sled entry of the current line
page:   .res 1                  ; page on screen, 0-7
dlicount: .res 1                ; display-list interrupts taken this frame
dlisave: .res 3                 ; page 7's DLI: A, X, Y while it runs
paused: .res 1                  ; non-zero: animation stopped
loaded: .res 1                  ; non-zero: the second stage is in memory
pending: .res 1                 ; SELECT releases seen while it loaded
prevcons: .res 1                ; CONSOL bits of the previous frame
hs:     .res 1                  ; HSCROL for the next frame
vs:     .res 1                  ; VSCROL for the next frame
mqpos:  .res 1                  ; page 4: marquee character at the left edge
wrow:   .res 1                  ; page 4: window text row at the top
vtick:  .res 1                  ; page 4: frame count for the slower vertical scroll
phase:  .res 1                  ; page 3: animation phase
count:  .res 1
count2: .res 1
nib:    .res 1
vals:   .res 5                  ; page 5: KBCODE and the inverted SKSTAT, CONSOL, PORTA, TRIG0: 1 bits active
curcol: .res 9                  ; COLPM0-3, COLPF0-3, COLBK of the page
tunepos: .res 1                 ; page 6: step of the tune
tunetick: .res 1                ; page 6: frames into the step
disttime: .res 1                ; page 6: frames the distortion still plays
prevheld: .res 1                ; page 6: SKSTAT bit 2 of the previous frame
pmphase: .res 1                 ; page 7: position of the moving objects
pmhp0:  .res PM_DLIS            ; page 7: HPOSP0, HPOSP1, HPOSP2 set by each DLI
pmhp1:  .res PM_DLIS
pmhp2:  .res PM_DLIS
banks:  .res 1                  ; page 8: extra 16 KiB banks found

; ---------------------------------------------------------------------------
; Text records: address, length, internal screen codes. In the strings '~'
; stands for the solid block glyph ($3F) and '{' '|' '}' for the mode 4
; colour blocks ($41-$43); mask is or-ed into every code (inverse video,
; mode 6/7 colour bits).
.macro SCODES s, mask
  .repeat .strlen(s), i
    .if .strat(s, i) = '~'
      .byte $3F | (mask)
    .elseif .strat(s, i) = '{'
      .byte $41 | (mask)
    .elseif .strat(s, i) = '|'
      .byte $42 | (mask)
    .elseif .strat(s, i) = '}'
      .byte $43 | (mask)
    .elseif .strat(s, i) < $20
      .byte (.strat(s, i) + $40) | (mask)
    .elseif .strat(s, i) < $60
      .byte (.strat(s, i) - $20) | (mask)
    .else
      .byte .strat(s, i) | (mask)
    .endif
  .endrepeat
.endmacro

.macro TEXT addr, s, mask
  .word addr
  .byte .strlen(s)
  .ifblank mask
    SCODES s, 0
  .else
    SCODES s, mask
  .endif
.endmacro

.macro LMS mode, addr
  .byte $40 | (mode), <(addr), >(addr)
.endmacro

; ---------------------------------------------------------------------------
        .code
boot:   .byte 0                 ; boot flags
        .byte STAGE1_SECTORS    ; sectors the boot loads: the first stage
        .word boot              ; load address
        .word main              ; init address, called after the continuation
; Boot continuation ($0806): the first stage is loaded. Name the demo as the
; disk program too, so that the final dispatch of a start also lands in it.
        lda #<main
        sta DOSVEC
        lda #>main
        sta DOSVEC+1
        clc                     ; boot succeeded
        rts

main:   cld
        ldx #$FF
        txs
        lda #$40                ; vertical blank only until the first page is set
        sta NMIEN
        lda #0
        sta SDMCTL
        sta DMACTL
        sta COLDST              ; a RESET now warm-starts through DOSINI
        lda #<main
        sta DOSINI
        lda #>main
        sta DOSINI+1
        lda BOOTQ
        ora #1
        sta BOOTQ
        lda #$3C                ; PORTA reads the joystick lines
        sta PACTL
        cli
        jsr font_init
        lda #0
        sta paused
        sta page
        sta loaded
        sta pending
        lda CONSOL
        and #7
        sta prevcons
        jsr enter_page
        jsr apply
        lda #<loading
        sta src
        lda #>loading
        sta src+1
        jsr print_footer
        jsr load_stage2
        lda #<load_error
        ldx #>load_error
        bcs @show
        inc loaded
        lda #<footer
        ldx #>footer
@show:  sta src
        stx src+1
        jsr print_footer
        lda pending             ; SELECT pressed while loading: turn now
        beq frame
        cmp #PAGES
        bcc @turn
        lda #PAGES - 1
@turn:  sta page
        jsr enter_page

frame:  lda VCOUNT              ; wait for the vertical blank
        cmp #VBLANK_LINE
        bcc frame
        lda #0
        sta ATRACT
        jsr console
        ldx page
        lda update_lo,x
        sta vec
        lda update_hi,x
        sta vec+1
        jsr call_vec
        jsr apply
@wait:  lda VCOUNT              ; and for the next frame to begin
        cmp #VBLANK_LINE
        bcs @wait
        jmp frame

call_vec:
        jmp (vec)

; Registers of the page for the next frame, written straight to the chips
; and to their shadows.
apply:  lda #<DLBUF
        sta DLISTL
        sta SDLSTL
        lda #>DLBUF
        sta DLISTH
        sta SDLSTL+1
        ldx page
        lda page_dmactl,x       ; normal playfield, display-list DMA (and P/M)
        sta DMACTL
        sta SDMCTL
        lda page_gractl,x
        sta GRACTL
        lda page_prior,x
        sta PRIOR
        sta GPRIOR
        lda #>PM1
        sta PMBASE
        lda #>CHSET
        sta CHBASE
        sta CHBAS
        lda #0
        sta dlicount
        ldx #8
@col:   lda curcol,x
        sta COLPM0,x
        sta PCOLR0,x
        dex
        bpl @col
        lda hs
        sta HSCROL
        lda vs
        sta VSCROL
        lda #$C0                ; display-list and vertical-blank interrupts
        sta NMIEN
        rts

; Console keys act when released: SELECT shows the next page, START pauses.
console:
        lda prevcons
        eor #7                  ; 1 = held last frame
        sta tmp
        lda CONSOL
        and #7
        sta prevcons
        and tmp                 ; 1 = held last frame, released now
        sta tmp
        and #1
        beq @sel
        lda paused
        eor #1
        sta paused
@sel:   lda tmp
        and #2
        beq @done
        lda loaded              ; pages 2-8 are there
        bne @next
        inc pending             ; not yet: count it for when they are
        rts
@next:  ldx page
        inx
        cpx #PAGES
        bcc @set
        ldx #0
@set:   stx page
        jmp enter_page
@done:  rts

; ---------------------------------------------------------------------------
; Page entry: display off, screen cleared and drawn, display list copied.
enter_page:
        lda #$40
        sta NMIEN
        lda #0
        sta DMACTL
        sta SDMCTL
        ldx #7                  ; every POKEY channel silent (page 6 sounds)
@quiet: sta AUDC1 - 1, x
        dex
        dex
        bpl @quiet
        sta GRACTL              ; no players or missiles (page 7 shows them)
        ldx #4
@nopm:  sta GRAFP0, x
        dex
        bpl @nopm
        sta hs
        sta vs
        tax                     ; clear SCR..SCR_END
@clr:   .repeat 16, i
        sta SCR + i * $100, x
        .endrepeat
        inx
        bne @clr
        lda #$80                ; title bar: inverse spaces
        ldx #ROWB - 1
@bar:   sta SCR+(0)*ROWB, x
        dex
        bpl @bar
        ldx page
        lda dl_lo,x             ; display list to DLBUF
        sta src
        lda dl_hi,x
        sta src+1
        ldy #0
@dl:    lda (src),y
        sta DLBUF,y
        iny
        bne @dl
        ldy #title_end - title - 1 ; " KORVEX DEMO  n/5"
@ti:    lda title,y
        sta SCR,y
        dey
        bpl @ti
        txa
        clc
        adc #$91                ; inverse '1'
        sta SCR + title_end - title - 3
        lda text_lo,x
        sta src
        lda text_hi,x
        sta src+1
        jsr print_list
        jsr show_footer
        lda page                ; colours: 9 per page
        asl
        asl
        asl
        adc page
        tax
        ldy #0
@cl:    lda colours,x
        sta curcol,y
        inx
        iny
        cpy #9
        bne @cl
        ldx page
        lda dli_lo,x
        sta VDSLST
        lda dli_hi,x
        sta VDSLST+1
        lda init_lo,x
        sta vec
        lda init_hi,x
        sta vec+1
        jmp (vec)

; Prints the text records at src up to a zero address.
print_list:
        ldy #0
        lda (src),y
        sta dst
        iny
        lda (src),y
        sta dst+1
        ora dst
        beq @done
        iny
        lda (src),y             ; length
        tax
        lda src                 ; src -> first code
        clc
        adc #3
        sta src
        bcc @n
        inc src+1
@n:     ldy #0
@ch:    lda (src),y
        sta (dst),y
        iny
        dex
        bne @ch
        tya
        clc
        adc src
        sta src
        bcc print_list
        inc src+1
        bne print_list
@done:  rts

; Writes A as two hex digits at (dst),y and (dst),y+1, or-ed with tmp+1.
put_hex:
        pha
        lsr
        lsr
        lsr
        lsr
        jsr put_nib
        pla
        and #$0F
put_nib:
        cmp #10
        bcc @dig
        adc #$21 - $10 - 10 - 1 ; 'A' is $21; carry is set here
@dig:   adc #$10                ; '0' is $10
        ora tmp+1
        sta (dst),y
        iny
        rts

; Copies the ROM font and puts the demo's own glyphs over a few codes.
font_init:
        ldx #0
@cp:    lda $E000,x
        sta CHSET,x
        lda $E100,x
        sta CHSET+$100,x
        lda $E200,x
        sta CHSET+$200,x
        lda $E300,x
        sta CHSET+$300,x
        inx
        bne @cp
        ldx #glyphs_end - glyphs - 2
@g:     lda glyphs,x            ; code
        sta tmp
        lda #0
        sta tmp+1
        asl tmp
        rol tmp+1
        asl tmp
        rol tmp+1
        asl tmp
        rol tmp+1
        lda tmp+1
        clc
        adc #>CHSET
        sta tmp+1
        lda glyphs+1,x          ; the same byte in all 8 rows
        ldy #7
@r:     sta (tmp),y
        dey
        bpl @r
        dex
        dex
        bpl @g
        ldx #0                  ; the descender letters, drawn for mode 3
@dg:    ldy m3glyphs,x          ; offset of the glyph in CHSET+$300
        inx
        lda #8
        sta tmp
@db:    lda m3glyphs,x
        sta CHSET+$300,y
        inx
        iny
        dec tmp
        bne @db
        cpx #m3glyphs_end - m3glyphs
        bne @dg
        rts

glyphs: .byte $3F, $FF          ; solid block (modes 2-7; colour from bits 6-7 in 6/7)
        .byte $41, $55          ; mode 4/5: every pixel COLPF0
        .byte $42, $AA          ; COLPF1
        .byte $43, $FF          ; COLPF2, or COLPF3 as an inverse character
glyphs_end:

; Mode 3 shows rows 2-7 of codes $60-$7F on scan lines 2-7 and their rows
; 0-1 on lines 8-9, below the baseline (line 6 in both font forms). These
; letters put their bodies on lines 2-6 and their tails on lines 7-9, so
; they are stored tail first: rows 0-1 = lines 8-9, rows 2-7 = lines 2-7.
; Each entry: (code * 8) & $FF, then the 8 rows.
m3glyphs:
        .byte $67 * 8 & $FF     ; g
        .byte %00000110, %01111100, %00111110, %01100110
        .byte %01100110, %01100110, %00111110, %00000110
        .byte $6A * 8 & $FF     ; j
        .byte %01100110, %00111100, %00000110, %00000000
        .byte %00001110, %00000110, %00000110, %00000110
        .byte $70 * 8 & $FF     ; p
        .byte %01100000, %01100000, %01111100, %01100110
        .byte %01100110, %01100110, %01111100, %01100000
        .byte $71 * 8 & $FF     ; q
        .byte %00000110, %00000110, %00111110, %01100110
        .byte %01100110, %01100110, %00111110, %00000110
        .byte $79 * 8 & $FF     ; y
        .byte %00001100, %01111000, %01100110, %01100110
        .byte %01100110, %01100110, %00111110, %00000110
m3glyphs_end:

; ---------------------------------------------------------------------------
; Page 1: text.
page1_init:
page_none:
        rts

; DLI: DMACTL for the next line: narrow, back to normal, wide, normal.
dli1:   pha
        txa
        pha
        ldx dlicount
        lda dli1_dmactl,x
        sta DMACTL
        inx                     ; 4 per frame: starts again by itself, also
        txa                     ; while the second stage loads
        and #3
        sta dlicount
        pla
        tax
        pla
dli_none:
        rti
dli1_dmactl: .byte $21, $22, $23, $22

dl1:    .byte $70, $70, $70
        LMS 2, SCR+(0)*ROWB
        .byte $30
        LMS 2, SCR+(1)*ROWB
        .byte $10
        LMS 3, SCR+(2)*ROWB
        .byte $10
        LMS 4, SCR+(3)*ROWB
        .byte $10
        LMS 5, SCR+(4)*ROWB
        .byte $10
        LMS 6, SCR+(5)*ROWB
        .byte $10
        LMS 7, SCR+(6)*ROWB
        .byte $90               ; DLI 0: narrow
        LMS $82, SCR+(7)*ROWB         ; DLI 1: normal
        .byte $10
        LMS 2, SCR+(8)*ROWB
        .byte $90               ; DLI 2: wide
        LMS $82, WIDE           ; DLI 3: normal
        .byte $30
        LMS 2, SCR+(10)*ROWB
        .byte $41, <DLBUF, >DLBUF

text1:  TEXT SCR+(0)*ROWB + 19, "TEXT MODES", $80
        TEXT SCR+(1)*ROWB + 1, "MODE 2: 40 COLUMNS, 8 SCAN LINES"
        TEXT SCR+(2)*ROWB + 1, "MODE 3: 10 rows, gjpqy"
        TEXT SCR+(2)*ROWB + 26, "INVERSE gjpqy", $80
        TEXT SCR+(3)*ROWB + 1, "MODE 4: {|}"
        TEXT SCR+(3)*ROWB + 12, "}", $80
        TEXT SCR+(3)*ROWB + 14, "FOUR COLOURS"
        TEXT SCR+(4)*ROWB + 1, "MODE 5: {|}"
        TEXT SCR+(4)*ROWB + 12, "}", $80
        TEXT SCR+(4)*ROWB + 14, "DOUBLE HEIGHT"
        TEXT SCR+(5)*ROWB + 1, "MODE 6 ~"
        TEXT SCR+(5)*ROWB + 9, "~", $40
        TEXT SCR+(5)*ROWB + 10, "~", $80
        TEXT SCR+(5)*ROWB + 11, "~", $C0
        TEXT SCR+(5)*ROWB + 13, "WIDE", $40
        TEXT SCR+(6)*ROWB + 1, "MODE 7 ~"
        TEXT SCR+(6)*ROWB + 9, "~", $40
        TEXT SCR+(6)*ROWB + 10, "~", $80
        TEXT SCR+(6)*ROWB + 11, "~", $C0
        TEXT SCR+(6)*ROWB + 13, "BIG", $80
        TEXT SCR+(7)*ROWB + 1, "NARROW PLAYFIELD: 32 COLUMNS"
        TEXT SCR+(8)*ROWB + 1, "NORMAL PLAYFIELD: 40 COLUMNS"
        TEXT WIDE + 5, "WIDE PLAYFIELD: 48 COLUMNS"
        .word 0

; ---------------------------------------------------------------------------
; Page tables.
.define DLS dl1, dl2, dl3, dl4, dl5, dl6, dl7, dl5
dl_lo:  .lobytes DLS
dl_hi:  .hibytes DLS
.define TEXTS text1, text2, text3, text4, text5, text6, text7, text8
text_lo: .lobytes TEXTS
text_hi: .hibytes TEXTS
.define FOOTS SCR+(10)*ROWB, SCR+(12)*ROWB, SCR+(9)*ROWB, SCR+(3)*ROWB, SCR+(15)*ROWB, SCR+(19)*ROWB, SCR+(17)*ROWB, SCR+(15)*ROWB
foot_lo: .lobytes FOOTS
foot_hi: .hibytes FOOTS
.define DLIS dli1, dli2, dli3, dli_none, dli_none, dli_none, dli7, dli_none
dli_lo: .lobytes DLIS
dli_hi: .hibytes DLIS
.define INITS page1_init, page2_init, page3_init, page4_init, page_none, page6_init, page7_init, page8_init
init_lo: .lobytes INITS
init_hi: .hibytes INITS
.define UPDATES page_none, page_none, page3_update, page4_update, page5_update, page6_update, page7_update, page_none
update_lo: .lobytes UPDATES
update_hi: .hibytes UPDATES
; DMACTL, GRACTL and PRIOR of each page at the top of its frame: page 7 has
; player and missile DMA in one-line resolution.
page_dmactl: .byte $22, $22, $22, $22, $22, $22, $3E, $22
page_gractl: .byte 0, 0, 0, 0, 0, 0, 3, 0
page_prior:  .byte 0, 0, 0, 0, 0, 0, $01, 0

title:  SCODES " KORVEX DEMO  1/8", $80
title_end:
footer: SCODES " F3 SELECT: NEXT PAGE   F4 START: PAUSE", 0
footer_end:
loading: SCODES " LOADING PAGES 2-8 ...                 ", 0
load_error: SCODES " DISK ERROR: PAGES 2-8 ARE NOT THERE   ", 0

; COLPM0-3, COLPF0-3, COLBK of each page.
colours:
        .byte $00, $00, $00, $00, $28, $CA, $94, $46, $00 ; text
        .byte $04, $28, $58, $B8, $46, $CE, $84, $1A, $00 ; bitmaps
        .byte $00, $00, $00, $00, $28, $0C, $94, $46, $00 ; raster
        .byte $00, $00, $00, $00, $2A, $0E, $74, $46, $00 ; scrolling
        .byte $00, $00, $00, $00, $28, $CA, $94, $46, $00 ; input
        .byte $00, $00, $00, $00, $28, $CA, $74, $46, $00 ; sound
        .byte $46, $96, $C8, $1C, $28, $0E, $84, $66, $00 ; players
        .byte $00, $00, $00, $00, $28, $CA, $84, $46, $00 ; machine

; ---------------------------------------------------------------------------
; Second stage: the boot loads only the sectors up to stage2 (the header's
; sector count), enough for page 1; the rest is read here, one sector at a
; time through SIOV, while page 1 is on screen. Carry set: a sector could not
; be read in three attempts.
load_stage2:
        lda #<stage2
        sta src
        lda #>stage2
        sta src+1
        lda #STAGE1_SECTORS + 1
        sta count2
@sector:
        lda #3
        sta count
@try:   lda #$31                ; drive 1
        sta DDEVIC
        lda #1
        sta DUNIT
        lda #$52                ; read sector
        sta DCOMND
        lda #$40                ; data comes in
        sta DSTATS
        lda src
        sta DBUFLO
        lda src+1
        sta DBUFHI
        lda #7
        sta DTIMLO
        lda #128
        sta DBYTLO
        lda #0
        sta DBYTHI
        sta DAUX2
        lda count2
        sta DAUX1
        jsr SIOV
        tya
        bpl @ok
        dec count
        bne @try
        sec
        rts
@ok:    jsr console         ; SELECT is counted between sectors
        lda src
        clc
        adc #128
        sta src
        bcc @n
        inc src+1
@n:     inc count2
        lda count2
        cmp #IMAGE_SECTORS + 1
        bne @sector
        clc
        rts

show_footer:
        lda loaded
        beq @done
        lda #<footer
        sta src
        lda #>footer
        sta src+1
        jmp print_footer
@done:  rts

; Writes the 39-character message at src over the footer row of the page.
print_footer:
        ldx page
        lda foot_lo,x
        sta dst
        lda foot_hi,x
        sta dst+1
        ldy #footer_end - footer - 1
@ft:    lda (src),y
        sta (dst),y
        dey
        bpl @ft
        rts

        .res (128 - (* - boot) .mod 128) .mod 128
stage2:
STAGE1_SECTORS = (stage2 - boot) / 128

; ---------------------------------------------------------------------------
; Page 2: bitmaps. Bands: byte j of mode line i holds pattern[(i + j) & mask].
page2_init:
        ldx #0
@band:  lda bands,x
        sta dst
        lda bands+1,x
        sta dst+1
        lda #0
        sta count2              ; mode line i
@line:  ldy #0
@byte:  tya
        clc
        adc count2
        and bands+4,x           ; mask
        clc
        adc bands+5,x           ; pattern base
        stx tmp
        tax
        lda patterns,x
        ldx tmp
        sta (dst),y
        iny
        tya
        cmp bands+2,x           ; bytes per line
        bne @byte
        lda dst
        clc
        adc bands+2,x
        sta dst
        bcc @nc
        inc dst+1
@nc:    inc count2
        lda count2
        cmp bands+3,x           ; mode lines
        bne @line
        txa
        clc
        adc #6
        tax
        cpx #bands_end - bands
        bne @band
; The ramp under the GTIA modes: nibble k (0-79) of every line is k / 5, so
; the 16 values show in 20-pixel steps across the line.
        lda #<BANDG
        sta dst
        lda #>BANDG
        sta dst+1
        lda #8
        sta count2
@gl:    lda #0
        sta nib
        sta count               ; nibbles of the current value so far
        ldy #0
@gb:    jsr next_nib
        asl
        asl
        asl
        asl
        sta tmp
        jsr next_nib
        ora tmp
        sta (dst),y
        iny
        cpy #40
        bne @gb
        lda dst
        clc
        adc #40
        sta dst
        bcc @gn
        inc dst+1
@gn:    dec count2
        bne @gl
        rts

next_nib:
        lda nib
        inc count
        ldx count
        cpx #5
        bne @r
        ldx #0
        stx count
        inc nib
@r:     rts

; address, bytes per line, mode lines, mask, pattern base
bands:  .word BAND8
        .byte 10, 1, 3, 0
        .word BAND9
        .byte 10, 2, 1, 4
        .word BANDA
        .byte 20, 2, 3, 0
        .word BANDB
        .byte 20, 4, 1, 4
        .word BANDC
        .byte 20, 8, 1, 4
        .word BANDD
        .byte 40, 4, 3, 0
        .word BANDE
        .byte 40, 8, 3, 0
        .word BANDF
        .byte 40, 8, 1, 6
bands_end:
patterns:
        .byte $00, $55, $AA, $FF ; 2 bits per pixel: one colour per byte
        .byte $00, $FF           ; 1 bit per pixel: blocks
        .byte $55, $AA           ; hi-res: single pixels

; DLI g (on the blank line above GTIA band g): PRIOR and COLBK for the band
; from the end of this line, then back to the page's own after its 8 lines.
dli2:   pha
        txa
        pha
        ldx dlicount
        inc dlicount
        lda dli2_prior,x
        sta WSYNC
        sta PRIOR
        lda dli2_colbk,x
        sta COLBK
        ldx #8
@line:  sta WSYNC
        dex
        bne @line
        lda #0
        sta PRIOR
        lda curcol+8
        sta COLBK
        pla
        tax
        pla
        rti
dli2_prior: .byte $40, $80, $C0, $00
dli2_colbk: .byte $70, $00, $08, $00

dl2:    .byte $70, $70
        LMS 2, SCR+(0)*ROWB
        .byte $00
        LMS 2, SCR+(1)*ROWB
        LMS 8, BAND8
        .byte $00
        LMS 2, SCR+(2)*ROWB
        LMS 9, BAND9
        .byte 9, $00
        LMS 2, SCR+(3)*ROWB
        LMS $A, BANDA
        .byte $A, $00
        LMS 2, SCR+(4)*ROWB
        LMS $B, BANDB
        .byte $B, $B, $B, $00
        LMS 2, SCR+(5)*ROWB
        LMS $C, BANDC
        .byte $C, $C, $C, $C, $C, $C, $C, $00
        LMS 2, SCR+(6)*ROWB
        LMS $D, BANDD
        .byte $D, $D, $D, $00
        LMS 2, SCR+(7)*ROWB
        LMS $E, BANDE
        .byte $E, $E, $E, $E, $E, $E, $E, $00
        LMS 2, SCR+(8)*ROWB
        LMS $F, BANDF
        .byte $F, $F, $F, $F, $F, $F, $F, $00
        .repeat 3, g
        LMS 2, SCR+(9 + g)*ROWB
        .byte $80               ; DLI g: GTIA mode g on for the next 8 lines
        LMS $F, BANDG
        .byte $F, $F, $F, $F, $F, $F, $F, $00
        .endrepeat
        LMS 2, SCR+(12)*ROWB
        .byte $41, <DLBUF, >DLBUF

text2:  TEXT SCR+(0)*ROWB + 19, "BITMAP MODES", $80
        TEXT SCR+(1)*ROWB + 1, "MODE 8: 4 COLOURS, 40 PIXELS"
        TEXT SCR+(2)*ROWB + 1, "MODE 9: 2 COLOURS, 80 PIXELS"
        TEXT SCR+(3)*ROWB + 1, "MODE A: 4 COLOURS, 80 PIXELS"
        TEXT SCR+(4)*ROWB + 1, "MODE B: 2 COLOURS, 160 PIXELS"
        TEXT SCR+(5)*ROWB + 1, "MODE C: ONE SCAN LINE PER ROW"
        TEXT SCR+(6)*ROWB + 1, "MODE D: 4 COLOURS, 160 PIXELS"
        TEXT SCR+(7)*ROWB + 1, "MODE E: ONE SCAN LINE PER ROW"
        TEXT SCR+(8)*ROWB + 1, "MODE F: HI-RES, 320 PIXELS"
        TEXT SCR+(9)*ROWB + 1, "GTIA PRIOR $40: 16 LUMINANCES"
        TEXT SCR+(10)*ROWB + 1, "GTIA PRIOR $80: 9 COLOURS"
        TEXT SCR+(11)*ROWB + 1, "GTIA PRIOR $C0: 16 HUES"
        .word 0

; ---------------------------------------------------------------------------
; Page 3: raster effects.
; bars: four bars of 16 lines, luminance 0, 2 .. 14, 14 .. 2, 0 in one hue.
bars_init:
        ldx #BAR_LINES - 1
@b:     txa
        and #15
        cmp #8
        bcc @up
        eor #15                 ; 8-15 -> 7-0
@up:    asl
        sta tmp
        txa
        lsr
        lsr
        lsr
        lsr
        tay
        lda bar_hues,y
        ora tmp
        sta bars,x
        dex
        bpl @b
        rts
bar_hues: .byte $20, $50, $90, $C0

page3_init:
        jsr bars_init
        ldx #band_text_end - band_text - 1
@bt:    lda band_text,x
        .repeat 6, r
        sta SCR + (r + 1) * ROWB + 1,x
        .endrepeat
        dex
        bpl @bt
        lda #0
        sta phase
; Per frame: the 64 WSYNC-kernel colours and the 48 split delays for phase p:
;   line i colour  bars[(i + p) & 63]
;   line j delay   6 + t + t/2 cycles, t = triangle((j + p) & 63), 0..31,
;                  less the cycle of a display-list fetch on lines 0, 8, ..
page3_update:
        lda paused
        bne @tables
        inc phase
@tables:
        lda phase               ; the DLI rows: hue k + p/4
        lsr
        lsr
        ldx #0
@bc:    sta tmp
        asl
        asl
        asl
        asl
        ora #$04
        sta bandcol,x
        lda tmp
        clc
        adc #1
        inx
        cpx #6
        bne @bc
        lda curcol+6
        sta bandcol+6
        lda phase
        sta tmp
        ldx #0
@bl:    txa
        clc
        adc tmp
        and #BAR_LINES - 1
        tay
        lda bars,y
        sta barline,x
        inx
        cpx #BAR_LINES
        bne @bl
        ldx #0
@sl:    txa
        clc
        adc tmp
        and #63
        cmp #32
        bcc @t
        eor #63                 ; 32-63 -> 31-0
@t:     sta count
        lsr
        clc
        adc count
        adc #6                  ; delay d, 6..52 cycles
        sta count
        txa                     ; a new blank instruction (every 8 lines)
        and #7                  ; costs the processor one cycle for its
        bne @nf                 ; fetch while the sled runs: one less here
        dec count
@nf:
        lda #<(sled_end + 3)    ; entry = sled_end + 3 - d
        sec
        sbc count
        sta split_lo,x
        lda #>(sled_end + 3)
        sbc #0
        sta split_hi,x
        inx
        cpx #SPLIT_LINES
        bne @sl
        lda #<(SCR+(0)*ROWB + 33)     ; phase on the title bar, inverse
        sta dst
        lda #>(SCR+(0)*ROWB + 33)
        sta dst+1
        lda #$80
        sta tmp+1
        ldy #0
        lda phase
        jmp put_hex

; DLI 0-5 (blank line above text row k+1): COLPF2 of that row, hue
; k + p/4 at luminance 4; DLI 6: back to the page's own. DLI 7: the WSYNC
; kernel over the next 64 lines; DLI 8: the split kernel over the next 48.
dli3:   pha
        txa
        pha
        ldx dlicount
        inc dlicount
        cpx #7
        bcs dli3_kernel
        lda bandcol,x
        sta WSYNC
        sta COLPF2
        pla
        tax
        pla
        rti
dli3_kernel:
        tya
        pha
        cpx #7
        beq dli3_bars
        cpx #8
        bne dli3_out
        jmp dli3_split
dli3_bars:
        ldx #0
@l:     lda barline,x
        sta WSYNC
        sta COLBK
        inx
        cpx #BAR_LINES
        bne @l
        lda curcol+8
        sta WSYNC
        sta COLBK
dli3_out:
        pla
        tay
        pla
        tax
        pla
        rti
; Each line: COLBK = left colour at the end of the previous line, then after
; a delay of d cycles (the sled) the right colour, 4 pixels per cycle.
dli3_split:
        ldy #SPLIT_RIGHT
        ldx #0
split_loop:
        lda split_lo,x
        sta kptr
        lda split_hi,x
        sta kptr+1
        lda #SPLIT_LEFT
        sta WSYNC
        sta COLBK
        jmp (kptr)
sled:   .res SLED_LEN, $C9
sled_end:
        .byte $C5, $EA
        sty COLBK
        inx
        cpx #SPLIT_LINES
        bne split_loop
        lda curcol+8
        sta WSYNC
        sta COLBK
        jmp dli3_out

band_text:
        SCODES "A DLI ABOVE EACH ROW SETS ITS COLPF2", 0
band_text_end:

dl3:    .byte $70, $70
        LMS 2, SCR+(0)*ROWB     ; title
        .repeat 6
        .byte $80, $02          ; DLI 0-5, text rows 1-6
        .endrepeat
        .byte $80, $02          ; DLI 6, row 7
        .byte $80               ; DLI 7: the WSYNC kernel
        .byte $70, $70, $70, $70, $70, $70, $70, $70
        .byte $02               ; row 8
        .byte $80               ; DLI 8: the split kernel
        .byte $70, $70, $70, $70, $70, $70
        .byte $02               ; row 9
        .byte $41, <DLBUF, >DLBUF

text3:  TEXT SCR+(0)*ROWB + 19, "RASTER  PHASE", $80
        TEXT SCR+(7)*ROWB + 1, "WSYNC: A NEW COLBK ON EVERY LINE"
        TEXT SCR+(8)*ROWB + 1, "MID-LINE: COLBK CHANGES AT A CYCLE"
        .word 0

; ---------------------------------------------------------------------------
; Page 4: scrolling.
page4_init:
        ldx #mq_end - mq_text - 1 ; the marquee text twice over
@mq:    lda mq_text,x
        sta MQ,x
        sta MQ + mq_end - mq_text,x
        dex
        bpl @mq
        lda #<WIN               ; window rows: marker, "ROW nn", a phrase
        sta dst
        lda #>WIN
        sta dst+1
        ldx #0
@row:   txa
        and #1
        bne @nomark
        lda #$80                ; inverse space: a solid cell on even rows
        ldy #0
        sta (dst),y
        ldy #ROWB - 1
        sta (dst),y
@nomark:
        ldy #2
        lda #$32                ; "ROW "
        sta (dst),y
        iny
        lda #$2F
        sta (dst),y
        iny
        lda #$37
        sta (dst),y
        iny
        iny
        lda #0
        sta tmp+1
        txa
        and #WIN_ROWS - 1
        jsr put_hex
        txa
        and #3
        tay
        lda phrase_lo,y
        sta src
        lda phrase_hi,y
        sta src+1
        ldy #0
        lda (src),y
        sta count
        iny
@ph:    lda (src),y
        sty tmp
        pha
        tya
        clc
        adc #9
        tay
        pla
        sta (dst),y
        ldy tmp
        iny
        dec count
        bne @ph
        lda dst
        clc
        adc #ROWB
        sta dst
        bcc @nc
        inc dst+1
@nc:    inx
        cpx #WIN_ROWS + 6
        bne @row
        lda #7
        sta hs
        lda #0
        sta vs
        sta mqpos
        sta wrow
        sta vtick
        jmp page4_show

; Per frame: marquee one colour clock left, window one scan line up every
; second frame; the values go into the display list and onto the labels.
page4_update:
        lda paused
        bne page4_show
        dec hs
        bpl @v
        lda #7                  ; 8 colour clocks per mode 7 character
        sta hs
        inc mqpos
        lda mqpos
        cmp #mq_end - mq_text
        bcc @v
        lda #0
        sta mqpos
@v:     inc vtick
        lda vtick
        and #1
        bne page4_show
        inc vs
        lda vs
        cmp #8
        bcc page4_show
        lda #0
        sta vs
        inc wrow
        lda wrow
        and #WIN_ROWS - 1
        sta wrow
page4_show:
        lda mqpos
        clc
        adc #<MQ
        sta DLBUF + dl4_mq + 1 - dl4
        lda #>MQ
        adc #0
        sta DLBUF + dl4_mq + 2 - dl4
        lda #0                  ; WIN + 40 * wrow
        sta tmp+1
        lda wrow
        asl
        asl
        adc wrow                ; x5 (wrow < 16, no carry)
        asl
        asl
        rol tmp+1
        asl
        rol tmp+1               ; x40
        clc
        adc #<WIN
        sta DLBUF + dl4_win + 1 - dl4
        lda tmp+1
        adc #>WIN
        sta DLBUF + dl4_win + 2 - dl4
        lda #0
        sta tmp+1
        lda #<(SCR+(1)*ROWB + 35)
        sta dst
        lda #>(SCR+(1)*ROWB + 35)
        sta dst+1
        ldy #0
        lda hs
        jsr put_hex
        lda #<(SCR+(2)*ROWB + 28)
        sta dst
        lda #>(SCR+(2)*ROWB + 28)
        sta dst+1
        ldy #0
        lda vs
        jsr put_hex
        ldy #8
        lda wrow
        jmp put_hex

dl4:    .byte $70, $70
        LMS 2, SCR+(0)*ROWB
        .byte $30
        LMS 2, SCR+(1)*ROWB
        .byte $30
dl4_mq: LMS $17, MQ             ; mode 7 with HSCROL
        .byte $30
        LMS 2, SCR+(2)*ROWB
        .byte $30
dl4_win:
        LMS $22, WIN            ; mode 2 with VSCROL: six scrolled rows
        .byte $22, $22, $22, $22, $22
        .byte $02               ; and the row that ends the window
        .byte $30
        LMS 2, SCR+(3)*ROWB
        .byte $41, <DLBUF, >DLBUF

text4:  TEXT SCR+(0)*ROWB + 19, "FINE SCROLLING", $80
        TEXT SCR+(1)*ROWB + 1, "HORIZONTAL (MODE 7)"
        TEXT SCR+(1)*ROWB + 27, "HSCROL $"
        TEXT SCR+(2)*ROWB + 1, "VERTICAL (MODE 2)"
        TEXT SCR+(2)*ROWB + 20, "VSCROL $"
        TEXT SCR+(2)*ROWB + 31, "ROW $"
        .word 0

mq_text:
        SCODES "~ ", $C0
        SCODES "KORVEX ", $80
        SCODES "~ ", $C0
        SCODES "FINE SCROLLING ", 0
        SCODES "~ ", $C0
        SCODES "WITH HSCROL ", $40
        SCODES "~ ", $C0
        SCODES "ONE COLOUR CLOCK ", $80
        SCODES "~ ", $C0
        SCODES "PER FRAME ", 0
        SCODES "~ ", $C0
        SCODES "ATARI XL ", $40
mq_end:

phrase_lo: .byte <phrase0, <phrase1, <phrase2, <phrase3
phrase_hi: .byte >phrase0, >phrase1, >phrase2, >phrase3
phrase0: .byte 28
        SCODES "VSCROL MOVES THE WINDOW UP", 0
        SCODES "  ", 0
phrase1: .byte 28
        SCODES "ONE SCAN LINE AT A TIME AND", 0
        SCODES " ", 0
phrase2: .byte 28
        SCODES "EVERY EIGHT LINES THE LIST", 0
        SCODES "  ", 0
phrase3: .byte 28
        SCODES "MOVES ITS LMS ONE ROW ON.", 0
        SCODES "   ", 0

; ---------------------------------------------------------------------------
; Page 5: input. Every flag shows YES (inverse) while active, else NO.
page5_update:
        lda KBCODE
        sta vals                ; bits 6 (shift) and 7 (control) as they are
        ldy #0
        sty tmp+1
        ldx #<(SCR+(2)*ROWB + 26)
        stx dst
        ldx #>(SCR+(2)*ROWB + 26)
        stx dst+1
        jsr put_hex
        lda vals                ; key name, 3 characters
        and #$3F
        sta tmp
        asl
        adc tmp
        tax
        ldy #9
@kn:    lda key_names,x
        sta (dst),y
        inx
        iny
        cpy #12
        bne @kn
        lda SKSTAT              ; bit 2 key held, bit 3 shift held (0 = held)
        eor #$FF
        sta vals+1
        lda CONSOL
        eor #$FF
        sta vals+2
        lda PORTA
        pha
        eor #$FF
        sta vals+3
        lda TRIG0
        eor #$FF
        sta vals+4
        lda #<(SCR+(11)*ROWB + 32)    ; STICK $x
        sta dst
        lda #>(SCR+(11)*ROWB + 32)
        sta dst+1
        pla
        and #$0F
        ldy #0
        jsr put_nib
        ldx #FLAGS - 1
@fl:    lda flag_lo,x
        sta dst
        lda flag_hi,x
        sta dst+1
        ldy flag_src,x
        lda vals,y
        and flag_bit,x
        beq @no
        lda #$39 | $80          ; "YES", inverse
        ldy #0
        sta (dst),y
        lda #$25 | $80
        iny
        sta (dst),y
        lda #$33 | $80
        bne @last
@no:    lda #$2E                ; "NO "
        ldy #0
        sta (dst),y
        lda #$2F
        iny
        sta (dst),y
        lda #$00
@last:  iny
        sta (dst),y
        dex
        bpl @fl
        rts

FLAGS = 12
.define FLAG_AT SCR+(3)*ROWB+13, SCR+(3)*ROWB+33, SCR+(5)*ROWB+13, SCR+(5)*ROWB+33, SCR+(7)*ROWB+14, SCR+(8)*ROWB+14, SCR+(9)*ROWB+14, SCR+(12)*ROWB+5, SCR+(12)*ROWB+16, SCR+(12)*ROWB+26, SCR+(12)*ROWB+37, SCR+(13)*ROWB+21
flag_lo:  .lobytes FLAG_AT
flag_hi:  .hibytes FLAG_AT
flag_src: .byte 0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4
flag_bit: .byte $40, $80, $04, $08, $01, $02, $04, $01, $02, $04, $08, $01

dl5:    .byte $70, $70
        LMS 2, SCR+(0)*ROWB
        .repeat 15
        .byte $02
        .endrepeat
        .byte $41, <DLBUF, >DLBUF

text5:  TEXT SCR+(0)*ROWB + 19, "INPUT", $80
        TEXT SCR+(2)*ROWB + 1, "LAST KEY CODE (KBCODE): $     KEY"
        TEXT SCR+(3)*ROWB + 1, "SHIFT BIT:         CONTROL BIT:"
        TEXT SCR+(5)*ROWB + 1, "KEY HELD:          SHIFT HELD:"
        TEXT SCR+(7)*ROWB + 1, "START  (F4):"
        TEXT SCR+(8)*ROWB + 1, "SELECT (F3):"
        TEXT SCR+(9)*ROWB + 1, "OPTION (F2):"
        TEXT SCR+(11)*ROWB + 1, "JOYSTICK (ARROW KEYS):  STICK $"
        TEXT SCR+(12)*ROWB + 1, "UP:      DOWN:     LEFT:     RIGHT:"
        TEXT SCR+(13)*ROWB + 1, "TRIGGER (LEFT ALT):"
        .word 0

; Key names by key code (bits 0-5), three characters each.
.macro KEYS s
  SCODES s, 0
.endmacro
key_names:
        KEYS "L  J  ;  F1 F2 K  +  *  O  -- P  U  RETI  -  =  "
        KEYS "V  HLPC  F3 F4 B  X  Z  4  -- 3  6  ESC5  2  1  "
        KEYS ",  SPC.  N  -- M  /  INVR  -- E  Y  TABT  W  Q  "
        KEYS "9  -- 0  7  DEL8  <  >  F  H  D  -- CAPG  S  A  "


; ---------------------------------------------------------------------------
; Page 6: sound. sndreg holds what the page writes to AUDF1-AUDC4 and AUDCTL
; ($D200-$D208, write-only) every frame, and shows.
page6_init:
        lda #3                  ; SKCTL out of its reset state: the counters run
        sta SKCTL
        sta SSKCTL
        ldx #8
        lda #0
@clr:   sta sndreg,x
        dex
        bpl @clr
        sta tunepos
        sta tunetick
        sta disttime
        lda #4
        sta prevheld
        lda #DIST_AUDF
        sta sndreg+4            ; AUDF3
        jsr sound_out
        sta STIMER              ; the dividers start together
        rts

page6_update:
        lda paused              ; paused: the tune rests
        beq @tune
        lda #0
        sta sndreg+1
        sta sndreg+3
        beq @keys
@tune:  lda tunetick            ; a new step every TUNE_STEP frames
        bne @held
        ldx tunepos
        lda melody,x
        sta sndreg+0            ; AUDF1
        beq @mrest
        lda #$A8                ; pure tone, volume 8
@mrest: sta sndreg+1
        lda bass,x
        sta sndreg+2            ; AUDF2
        beq @brest
        lda #$A6
@brest: sta sndreg+3
@held:  lda tunetick
        cmp #TUNE_STEP - 3      ; the melody's note ends a little early
        bne @count
        lda sndreg+1
        beq @count
        lda #$A3
        sta sndreg+1
@count: inc tunetick
        lda tunetick
        cmp #TUNE_STEP
        bne @keys
        lda #0
        sta tunetick
        lda tunepos
        clc
        adc #1
        and #TUNE_LEN - 1
        sta tunepos
@keys:  lda SKSTAT              ; bit 2 = 0 while a key is held
        and #4
        tax
        eor #4
        and prevheld            ; held now, not held before: a new key
        stx prevheld
        beq @dist
        lda KBCODE
        and #$3F
        ldx #7
@find:  cmp digit_codes,x
        beq @play
        dex
        bpl @find
        bmi @dist
@play:  txa                     ; AUDC3 = distortion (bits 7-5), volume 10
        asl
        asl
        asl
        asl
        asl
        ora #$0A
        sta sndreg+5
        stx distnow
        lda #DIST_FRAMES
        sta disttime
@dist:  lda disttime
        beq @show
        dec disttime
        bne @show
        lda #0
        sta sndreg+5
@show:  jsr sound_out
        lda #0
        sta tmp+1
        ldx #3                  ; the four channels: AUDF, AUDC
@ch:    lda ch_row_lo,x
        sta dst
        lda ch_row_hi,x
        sta dst+1
        txa
        asl
        tay
        lda sndreg,y
        pha
        lda sndreg+1,y
        pha
        ldy #16                 ; AUDC after its '$' in column 17
        pla
        jsr put_hex
        ldy #9                  ; AUDF after its '$' in column 10
        pla
        jsr put_hex
        dex
        bpl @ch
        lda #<(SCR+(8)*ROWB + 9)
        sta dst
        lda #>(SCR+(8)*ROWB + 9)
        sta dst+1
        ldy #0
        lda sndreg+8
        jsr put_hex
        lda #<(SCR+(15)*ROWB + 11)
        sta dst
        lda #>(SCR+(15)*ROWB + 11)
        sta dst+1
        ldx #0                  ; the distortion playing, or blanks
        lda disttime
        beq @name
        lda distnow
        asl
        asl
        asl
        tax
        ldy #0
@nm:    lda dist_names,x
        sta (dst),y
        inx
        iny
        cpy #8
        bne @nm
        rts
@name:  ldy #7
        lda #0
@blank: sta (dst),y
        dey
        bpl @blank
        rts

; sndreg to AUDF1-AUDCTL.
sound_out:
        ldx #8
@out:   lda sndreg,x
        sta AUDF1,x
        dex
        bpl @out
        rts

TUNE_STEP = 12                  ; frames a step
TUNE_LEN = 16                   ; steps, a power of two
DIST_FRAMES = 50                ; a distortion plays one second
DIST_AUDF = 48                  ; channel 3 at 64 kHz / 98: 648 Hz as a pure tone
; AUDF at the 64 kHz clock (63 514 Hz / (2 (N + 1))): C E G E F A G E,
; D F E D C E C and a rest; the bass a fifth or an octave below.
melody: .byte 120, 95, 80, 95, 90, 71, 80, 95, 107, 90, 95, 107, 120, 95, 120, 0
bass:   .byte 242, 242, 161, 161, 181, 181, 161, 161, 215, 215, 161, 161, 242, 161, 242, 0
; Key codes of 0-7 (KBCODE bits 0-5).
digit_codes: .byte $32, $1F, $1E, $1A, $18, $1D, $1B, $33
dist_names:
        SCODES "5+17    ", 0
        SCODES "5       ", 0
        SCODES "5+4     ", 0
        SCODES "5       ", 0
        SCODES "17      ", 0
        SCODES "PURE    ", 0
        SCODES "4       ", 0
        SCODES "PURE    ", 0
.define CH_ROW SCR+(3)*ROWB+2, SCR+(4)*ROWB+2, SCR+(5)*ROWB+2, SCR+(6)*ROWB+2
ch_row_lo: .lobytes CH_ROW
ch_row_hi: .hibytes CH_ROW
sndreg: .res 9                  ; AUDF1, AUDC1, ... AUDF4, AUDC4, AUDCTL
distnow: .res 1                 ; distortion last keyed, 0-7

dl6:    .byte $70, $70
        LMS 2, SCR+(0)*ROWB
        .repeat 19
        .byte $02
        .endrepeat
        .byte $41, <DLBUF, >DLBUF

text6:  TEXT SCR+(0)*ROWB + 19, "SOUND", $80
        TEXT SCR+(2)*ROWB + 1, "CHANNEL  AUDF   AUDC"
        TEXT SCR+(3)*ROWB + 1, " 1       $      $"
        TEXT SCR+(4)*ROWB + 1, " 2       $      $"
        TEXT SCR+(5)*ROWB + 1, " 3       $      $"
        TEXT SCR+(6)*ROWB + 1, " 4       $      $"
        TEXT SCR+(8)*ROWB + 1, "AUDCTL $     SKCTL $03"
        TEXT SCR+(10)*ROWB + 1, "TUNE ON CHANNELS 1 AND 2 (START: REST)"
        TEXT SCR+(11)*ROWB + 1, "KEYS 0-7: A DISTORTION ON CHANNEL 3"
        TEXT SCR+(12)*ROWB + 1, " 0 5+17   1 5      2 5+4    3 5"
        TEXT SCR+(13)*ROWB + 1, " 4 17     5 PURE   6 4      7 PURE"
        TEXT SCR+(15)*ROWB + 1, "PLAYING:"
        TEXT SCR+(17)*ROWB + 1, "HEARD WITH THE FULL MACHINE: KORVEX -X"
        .word 0

; ---------------------------------------------------------------------------
; Page 7: players and missiles. Bands, each set up by a display-list
; interrupt at the end of the line before it (DMACTL and PMBASE before the
; DMA slots at the end of that line, PRIOR, positions and sizes after):
;   lines 48-71   players 0-2 at sizes 1, 2, 4 and player 3 in stripes one
;                 line high, one-line resolution (set at the top of the frame)
;   lines 72-103  the same shapes in two-line resolution (PMBASE $48): twice
;                 as tall, player 3's stripes two lines high
;   lines 104-127 PRIOR $31: the four missiles (sizes 1, 2, 4, 4) in COLPF3,
;                 the fifth player; players 0 and 1 overlapping in the OR of
;                 their colours
;   lines 128-175 a row of PF0-PF3 blocks under each of PRIOR 1, 2, 4, 8 and
;                 $0A, crossed by player 0 (left to right) and player 2
;                 (right to left), both quadruple width
; The collision registers of the frame are shown below, then HITCLR.
page7_init:
        lda #0                  ; clear both P/M areas, $4000-$4BFF
        tax
@clr:   .repeat 12, i
        sta PM1 + i * $100, x
        .endrepeat
        inx
        bne @clr
        ldx #19                 ; band A: one-line shapes at lines 50-69
@a:     lda pm_ball,x
        sta PM1 + $400 + 50, x
        sta PM1 + $500 + 50, x
        sta PM1 + $600 + 50, x
        txa
        and #1
        beq @a0
        lda #$FF
@a0:    sta PM1 + $700 + 50, x
        dex
        bpl @a
        ldx #9                  ; band B: two-line bytes 41-50 (lines 82-101)
@b:     txa
        asl
        tay
        lda pm_ball,y
        sta PM2 + $200 + 41, x
        sta PM2 + $280 + 41, x
        sta PM2 + $300 + 41, x
        txa
        and #1
        beq @b0
        lda #$FF
@b0:    sta PM2 + $380 + 41, x
        dex
        bpl @b
        ldx #11                 ; band C: players 0, 1 and the missiles, lines 114-125
        lda #$FF
@c:     sta PM1 + $300 + 114, x
        sta PM1 + $400 + 114, x
        sta PM1 + $500 + 114, x
        dex
        bpl @c
        ldx #39                 ; band D: players 0 and 2, lines 136-175
@d:     sta PM1 + $400 + 136, x
        sta PM1 + $600 + 136, x
        dex
        bpl @d
        lda #$A8                ; the missiles stand in band C
        sta HPOSM0
        lda #$B0
        sta HPOSM1
        lda #$BA
        sta HPOSM2
        lda #$CA
        sta HPOSM3
        lda #$F4                ; sizes 1, 2, 4, 4
        sta SIZEM
        lda #$40                ; player 0 starts at colour clock $40
        sta pmphase
        sta HITCLR
        rts

page7_update:
        lda paused
        bne @place
        inc pmphase
@place: lda pmphase             ; band A (and B): four players a quarter apart
        ldx #0
@hp:    sta HPOSP0, x
        clc
        adc #64
        inx
        cpx #4
        bne @hp
        lda #0
        sta SIZEP0
        sta SIZEP3
        lda #1
        sta SIZEP1
        lda #3
        sta SIZEP2
        lda pmphase             ; the DLIs' positions: band B as band A
        sta pmhp0
        clc
        adc #64
        sta pmhp1
        adc #64
        sta pmhp2
        lda pmphase             ; band C: player 0 slides over player 1
        lsr
        and #$1F
        clc
        adc #$70
        sta pmhp0 + 1
        lda #$80
        sta pmhp1 + 1
        lda #0
        sta pmhp2 + 1
        ldx #2                  ; band D: 0 left to right, 2 right to left
@bd:    lda pmphase
        sta pmhp0, x
        eor #$FF
        sta pmhp2, x
        lda #0
        sta pmhp1, x
        inx
        cpx #PM_DLIS
        bne @bd
        lda #0                  ; the collision registers, hex
        sta tmp+1
        ldx #0
@row:   lda pm_hit_lo,x
        sta dst
        lda pm_hit_hi,x
        sta dst+1
        txa
        asl
        asl
        sta count               ; register index of the row's first
        ldy #13                 ; after the '$' in column 12
@reg:   stx count2
        ldx count
        lda M0PF, x
        ldx count2
        jsr put_hex
        iny                     ; then " $"
        iny
        inc count
        cpy #29
        bcc @reg
        inx
        cpx #4
        bne @row
        sta HITCLR
        lda #<(SCR+(12)*ROWB + 38) ; player 0's position
        sta dst
        lda #>(SCR+(12)*ROWB + 38)
        sta dst+1
        ldy #0
        lda pmphase
        jmp put_hex

; Band set-up, one DLI a band (and one a row of the priority table). The
; registers are kept in page 0 rather than on the stack, so that the WSYNC
; write comes well before the release point even after the processor's
; interrupt latency on the busiest line.
dli7:   sta dlisave
        stx dlisave+1
        sty dlisave+2
        ldx dlicount
        inc dlicount
        lda dli7_dmactl, x
        ldy dli7_pmbase, x
        sta WSYNC
        sta DMACTL
        sty PMBASE
        lda dli7_prior, x
        sta PRIOR
        lda pmhp0, x
        sta HPOSP0
        lda pmhp1, x
        sta HPOSP1
        lda pmhp2, x
        sta HPOSP2
        lda dli7_size0, x
        sta SIZEP0
        lda dli7_size1, x
        sta SIZEP1
        lda dli7_size2, x
        sta SIZEP2
        lda dlisave
        ldx dlisave+1
        ldy dlisave+2
        rti

;                   band B  C     D-row 1 2    3    4    5
dli7_dmactl: .byte $2E, $3E, $3E, $3E, $3E, $3E, $3E
dli7_pmbase: .byte >PM2, >PM1, >PM1, >PM1, >PM1, >PM1, >PM1
dli7_prior:  .byte $01, $31, $01, $02, $04, $08, $0A
dli7_size0:  .byte 0, 1, 3, 3, 3, 3, 3
dli7_size1:  .byte 1, 1, 0, 0, 0, 0, 0
dli7_size2:  .byte 3, 0, 3, 3, 3, 3, 3

pm_ball: .byte $18, $3C, $7E, $7E, $FF, $FF, $DB, $DB, $FF, $FF
         .byte $FF, $E7, $FF, $7E, $7E, $3C, $3C, $18, $18, $00

.define PM_HIT SCR+(13)*ROWB, SCR+(14)*ROWB, SCR+(15)*ROWB, SCR+(16)*ROWB
pm_hit_lo: .lobytes PM_HIT
pm_hit_hi: .hibytes PM_HIT

dl7:    .byte $70, $70
        LMS 2, SCR+(0)*ROWB
        .byte $02, $02          ; rows 1-2
        .byte $70, $70, $F0     ; band A; DLI 0
        .byte $02               ; row 3
        .byte $70, $70, $F0     ; band B; DLI 1
        .byte $02               ; row 4
        .byte $70, $70          ; band C
        .byte $82               ; row 5; DLI 2
        .byte $C6, <(SCR+(6)*ROWB), >(SCR+(6)*ROWB) ; DLI 3
        .byte $C6, <(SCR+(7)*ROWB), >(SCR+(7)*ROWB) ; DLI 4
        .byte $C6, <(SCR+(8)*ROWB), >(SCR+(8)*ROWB) ; DLI 5
        .byte $C6, <(SCR+(9)*ROWB), >(SCR+(9)*ROWB) ; DLI 6
        LMS 6, SCR+(10)*ROWB
        .byte $70
        LMS 2, SCR+(12)*ROWB
        .byte $02, $02, $02, $02, $02 ; rows 13-17
        .byte $41, <DLBUF, >DLBUF

.macro PRIOROW row, label
        TEXT SCR+(row)*ROWB, label
        TEXT SCR+(row)*ROWB + 4, "~~~~", $00
        TEXT SCR+(row)*ROWB + 8, "~~~~", $40
        TEXT SCR+(row)*ROWB + 12, "~~~~", $80
        TEXT SCR+(row)*ROWB + 16, "~~~~", $C0
.endmacro

text7:  TEXT SCR+(0)*ROWB + 19, "PLAYERS", $80
        TEXT SCR+(1)*ROWB + 1, "SEEN WITH THE FULL MACHINE: KORVEX -X"
        TEXT SCR+(2)*ROWB + 1, "SIZES 1X 2X 4X, ONE-LINE RESOLUTION"
        TEXT SCR+(3)*ROWB + 1, "THE SAME, TWO-LINE RESOLUTION"
        TEXT SCR+(4)*ROWB + 1, "FIFTH PLAYER, MULTICOLOUR PLAYERS"
        TEXT SCR+(5)*ROWB + 1, "PRIORITY: PRIOR  PF0 PF1 PF2 PF3"
        PRIOROW 6, "$01"
        PRIOROW 7, "$02"
        PRIOROW 8, "$04"
        PRIOROW 9, "$08"
        PRIOROW 10, "$0A"
        TEXT SCR+(12)*ROWB + 1, "COLLISIONS IN THE LAST FRAME:"
        TEXT SCR+(12)*ROWB + 31, "P0 AT $"
        TEXT SCR+(13)*ROWB + 1, "M0PF-M3PF  $   $   $   $"
        TEXT SCR+(14)*ROWB + 1, "P0PF-P3PF  $   $   $   $"
        TEXT SCR+(15)*ROWB + 1, "M0PL-M3PL  $   $   $   $"
        TEXT SCR+(16)*ROWB + 1, "P0PL-P3PL  $   $   $   $"
        .word 0

; ---------------------------------------------------------------------------
; Page 8: the machine, found as programs find it, each time the page is shown.
page8_init:
        ldy #0
        sty tmp+1
        lda #<(SCR+(3)*ROWB + 3)
        sta dst
        lda #>(SCR+(3)*ROWB + 3)
        sta dst+1
        lda PAL                 ; GTIA: bits 1-3 clear on PAL, set on NTSC
        and #$0E
        beq @pal
        lda #<ntsc_text
        ldx #>ntsc_text
        bne @video
@pal:   lda #<pal_text
        ldx #>pal_text
@video: jsr put_text
        jsr find_banks
        lda #<(SCR+(6)*ROWB + 3)
        sta dst
        lda #>(SCR+(6)*ROWB + 3)
        sta dst+1
        ldy #0
        lda banks               ; 64 + 16 x banks KB
        sta tmp
        lda #0
        ldx #4
@mul:   asl tmp
        rol
        dex
        bne @mul
        sta count               ; high byte
        lda tmp
        clc
        adc #64
        sta tmp
        bcc @kb
        inc count
@kb:    lda count
        jsr put_dec
        lda #<kb_text
        ldx #>kb_text
        jsr put_text
        lda banks
        beq @pokeys
        ldy #0
        lda #<(SCR+(7)*ROWB + 3)
        sta dst
        lda #>(SCR+(7)*ROWB + 3)
        sta dst+1
        lda banks
        sta tmp
        lda #0
        jsr put_dec
        lda #<banks_text
        ldx #>banks_text
        jsr put_text
@pokeys:
        lda #<(SCR+(10)*ROWB + 3)
        sta dst
        lda #>(SCR+(10)*ROWB + 3)
        sta dst+1
        ldy #0
        jsr find_stereo
        lda #<mono_text
        ldx #>mono_text
        bcc @one
        lda #<stereo_text
        ldx #>stereo_text
@one:   jmp put_text

; Counts the extra banks: a marker written into $4000 of every candidate
; PORTB value (the bank bits 1, 2, 3, 5, 6 and 7 in all 64 combinations, bit
; 4 clear: the processor sees the bank, bit 0 set: the OS stays in), last to
; first, then another into main memory; a candidate whose own marker is still
; there is a bank of its own, one showing another's is an alias. With no
; extra memory every write lands in main memory and no marker survives.
; Interrupts are off meanwhile; PORTB and main memory's byte come back.
find_banks:
        sei
        lda #0
        sta NMIEN
        lda PORTB
        pha
        lda $4000
        pha
        ldx #63
@mark:  lda bank_portb,x
        sta PORTB
        stx $4000
        dex
        bpl @mark
        pla
        tay                     ; main memory's byte
        pla
        pha
        sta PORTB
        lda #$FF
        sta $4000
        lda #0
        sta banks
        ldx #63
@look:  lda bank_portb,x
        sta PORTB
        txa
        cmp $4000
        bne @alias
        inc banks
@alias: dex
        bpl @look
        pla
        sta PORTB
        sty $4000
        lda #$40
        sta NMIEN
        cli
        rts

; A second POKEY answers at $D210 on its own. With one, $D210-$D21F mirror
; the first chip: holding "the second" in its reset state (SKCTL $00) holds
; the first, whose RANDOM then stops; with no chip there at all its RANDOM
; never changes. So: stereo when the first's RANDOM runs while the second is
; held, and the second's runs once released. Carry set: found.
find_stereo:
        lda #0
        sta SKCTL + $10
        lda RANDOM
        ldx #8
@first: cmp RANDOM
        bne @runs
        dex
        bne @first
        beq @none               ; the first is held: a mirror
@runs:  lda #3
        sta SKCTL + $10
        lda RANDOM + $10
        ldx #8
@second:
        cmp RANDOM + $10
        bne @found
        dex
        bne @second
@none:  lda SSKCTL                ; SKCTL as the OS keeps it
        sta SKCTL
        clc
        rts
@found: sec
        rts

; Writes the text record at (A, X) (a length, then screen codes) at (dst),y.
put_text:
        sta src
        stx src+1
        sty count2
        ldy #0
        lda (src),y
        tax
@ch:    iny
        lda (src),y
        sty nib
        ldy count2
        sta (dst),y
        inc count2
        ldy nib
        dex
        bne @ch
        ldy count2
        rts

; Writes the number A x 256 + tmp (0-9999) in decimal at (dst),y.
put_dec:
        sta tmp+1
        lda #0
        sta nib                 ; non-zero once a digit is written
        ldx #3
@digit: lda #0
        sta count
@sub:   lda tmp
        sec
        sbc dec_lo,x
        pha
        lda tmp+1
        sbc dec_hi,x
        bcc @done
        sta tmp+1
        pla
        sta tmp
        inc count
        bne @sub
@done:  pla
        lda count
        ora nib
        beq @skip
        lda count
        ora #$10                ; '0'
        sta (dst),y
        iny
        sta nib
@skip:  dex
        bne @digit
        lda tmp
        ora #$10
        sta (dst),y
        iny
        lda #0
        sta tmp+1
        rts
dec_lo: .byte <1, <10, <100, <1000
dec_hi: .byte >1, >10, >100, >1000

; The 64 candidates: bit i of the index goes to PORTB bit 2, 3, 5, 6, 7, 1.
bank_portb:
        .repeat 64, i
        .byte $01 | ((i & 1) << 2) | ((i & 2) << 2) | ((i & 4) << 3) | ((i & 8) << 3) | ((i & 16) << 3) | ((i & 32) >> 4)
        .endrepeat

.macro LTEXT s
  .byte .strlen(s)
  SCODES s, 0
.endmacro
pal_text:    LTEXT "PAL, 312 LINES, 50 FRAMES A SECOND"
ntsc_text:   LTEXT "NTSC, 262 LINES, 60 FRAMES A SECOND"
kb_text:     LTEXT " KB"
banks_text:  LTEXT " BANKS OF 16 KB AT $4000"
mono_text:   LTEXT "1 (MONO)"
stereo_text: LTEXT "2 (STEREO: THE SECOND AT $D210)"

text8:  TEXT SCR+(0)*ROWB + 19, "MACHINE", $80
        TEXT SCR+(2)*ROWB + 1, "VIDEO STANDARD (GTIA'S PAL REGISTER):"
        TEXT SCR+(5)*ROWB + 1, "MEMORY (PORTB'S BANKS MARKED AT $4000):"
        TEXT SCR+(9)*ROWB + 1, "POKEY CHIPS (A SECOND ONE AT $D210):"
        TEXT SCR+(12)*ROWB + 1, "FOUND AS PROGRAMS FIND THEM, EACH TIME"
        TEXT SCR+(13)*ROWB + 1, "THE PAGE IS SHOWN."
        .word 0

; Work tables (not loaded): after page 7's player/missile areas.
image_end:
IMAGE_SECTORS = (image_end - boot + 127) / 128
        .assert image_end <= CHSET, error, "the image runs into the character set"
bars    = PM2 + $400            ; 64
barline = bars + BAR_LINES      ; 64
bandcol = barline + BAR_LINES   ; 7
split_lo = bandcol + 7          ; 48
split_hi = split_lo + SPLIT_LINES
tables_end = split_hi + SPLIT_LINES
        .assert tables_end <= PM2 + $800, error, "work tables run out of their kibibyte"

