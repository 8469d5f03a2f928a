; The Korvex character set: 128 glyphs of 8 x 8 pixels in the machine's
; internal code order (space, punctuation, digits, upper case; the line and
; block graphics; diamond, lower case, symbols). First byte = top row,
; bit 7 = leftmost pixel. Line graphics use 2-pixel strokes through rows
; 3-4 and columns 3-4 so that neighbouring cells join. CHBAS $E0 selects
; it; cc65's atarixl programs copy exactly these 1 KiB.

.segment "FONT"

; $00 space
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $01 !
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
        .byte   %00011000
        .byte   %00000000
; $02 "
        .byte   %01100110
        .byte   %01100110
        .byte   %00100100
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $03 #
        .byte   %00100100
        .byte   %01111110
        .byte   %00100100
        .byte   %00100100
        .byte   %01111110
        .byte   %00100100
        .byte   %00000000
        .byte   %00000000
; $04 $
        .byte   %00010000
        .byte   %00111110
        .byte   %01010000
        .byte   %00111000
        .byte   %00001010
        .byte   %01111100
        .byte   %00001000
        .byte   %00000000
; $05 %
        .byte   %01100010
        .byte   %01100100
        .byte   %00001000
        .byte   %00010000
        .byte   %00100110
        .byte   %01000110
        .byte   %00000000
        .byte   %00000000
; $06 &
        .byte   %00111000
        .byte   %01101100
        .byte   %00111000
        .byte   %01110110
        .byte   %01101100
        .byte   %01101100
        .byte   %00111010
        .byte   %00000000
; $07 '
        .byte   %00011000
        .byte   %00011000
        .byte   %00110000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $08 (
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00011000
        .byte   %00001100
        .byte   %00000000
; $09 )
        .byte   %00110000
        .byte   %00011000
        .byte   %00001100
        .byte   %00001100
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %00000000
; $0A *
        .byte   %00000000
        .byte   %01011010
        .byte   %00111100
        .byte   %01111110
        .byte   %00111100
        .byte   %01011010
        .byte   %00000000
        .byte   %00000000
; $0B +
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %01111110
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
        .byte   %00000000
; $0C ,
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %00110000
        .byte   %00000000
; $0D -
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %01111110
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $0E .
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
; $0F /
        .byte   %00000010
        .byte   %00000110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01100000
        .byte   %01000000
        .byte   %00000000
; $10 0
        .byte   %00111100
        .byte   %01100110
        .byte   %01101110
        .byte   %01111110
        .byte   %01110110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $11 1
        .byte   %00011000
        .byte   %00111000
        .byte   %01111000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %01111110
        .byte   %00000000
; $12 2
        .byte   %00111100
        .byte   %01100110
        .byte   %00000110
        .byte   %00011100
        .byte   %00110000
        .byte   %01100000
        .byte   %01111110
        .byte   %00000000
; $13 3
        .byte   %01111110
        .byte   %00001100
        .byte   %00011000
        .byte   %00001100
        .byte   %00000110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $14 4
        .byte   %00001100
        .byte   %00011100
        .byte   %00111100
        .byte   %01101100
        .byte   %01111110
        .byte   %00001100
        .byte   %00001100
        .byte   %00000000
; $15 5
        .byte   %01111110
        .byte   %01100000
        .byte   %01111100
        .byte   %00000110
        .byte   %00000110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $16 6
        .byte   %00111100
        .byte   %01100000
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $17 7
        .byte   %01111110
        .byte   %00000110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00000000
; $18 8
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $19 9
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000110
        .byte   %00001100
        .byte   %00111000
        .byte   %00000000
; $1A :
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
        .byte   %00000000
; $1B ;
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
        .byte   %00011000
        .byte   %00011000
        .byte   %00110000
        .byte   %00000000
; $1C <
        .byte   %00000110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %00011000
        .byte   %00001100
        .byte   %00000110
        .byte   %00000000
; $1D =
        .byte   %00000000
        .byte   %00000000
        .byte   %01111110
        .byte   %00000000
        .byte   %01111110
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $1E >
        .byte   %01100000
        .byte   %00110000
        .byte   %00011000
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01100000
        .byte   %00000000
; $1F ?
        .byte   %00111100
        .byte   %01100110
        .byte   %00000110
        .byte   %00001100
        .byte   %00011000
        .byte   %00000000
        .byte   %00011000
        .byte   %00000000
; $20 @
        .byte   %00111100
        .byte   %01100110
        .byte   %01101110
        .byte   %01101010
        .byte   %01101110
        .byte   %01100000
        .byte   %00111100
        .byte   %00000000
; $21 A
        .byte   %00011000
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $22 B
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111100
        .byte   %00000000
; $23 C
        .byte   %00111100
        .byte   %01100110
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $24 D
        .byte   %01111000
        .byte   %01101100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01101100
        .byte   %01111000
        .byte   %00000000
; $25 E
        .byte   %01111110
        .byte   %01100000
        .byte   %01100000
        .byte   %01111100
        .byte   %01100000
        .byte   %01100000
        .byte   %01111110
        .byte   %00000000
; $26 F
        .byte   %01111110
        .byte   %01100000
        .byte   %01100000
        .byte   %01111100
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %00000000
; $27 G
        .byte   %00111110
        .byte   %01100000
        .byte   %01100000
        .byte   %01101110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000000
; $28 H
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01111110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $29 I
        .byte   %01111110
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %01111110
        .byte   %00000000
; $2A J
        .byte   %00001110
        .byte   %00000110
        .byte   %00000110
        .byte   %00000110
        .byte   %00000110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $2B K
        .byte   %01100110
        .byte   %01101100
        .byte   %01111000
        .byte   %01110000
        .byte   %01111000
        .byte   %01101100
        .byte   %01100110
        .byte   %00000000
; $2C L
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %01111110
        .byte   %00000000
; $2D M
        .byte   %01100011
        .byte   %01110111
        .byte   %01111111
        .byte   %01101011
        .byte   %01100011
        .byte   %01100011
        .byte   %01100011
        .byte   %00000000
; $2E N
        .byte   %01100110
        .byte   %01110110
        .byte   %01111110
        .byte   %01111110
        .byte   %01101110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $2F O
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $30 P
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111100
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %00000000
; $31 Q
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01101110
        .byte   %01101100
        .byte   %00110110
        .byte   %00000000
; $32 R
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111100
        .byte   %01111000
        .byte   %01101100
        .byte   %01100110
        .byte   %00000000
; $33 S
        .byte   %00111100
        .byte   %01100110
        .byte   %01100000
        .byte   %00111100
        .byte   %00000110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $34 T
        .byte   %01111110
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
; $35 U
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $36 V
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00011000
        .byte   %00000000
; $37 W
        .byte   %01100011
        .byte   %01100011
        .byte   %01100011
        .byte   %01101011
        .byte   %01111111
        .byte   %01110111
        .byte   %01100011
        .byte   %00000000
; $38 X
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00011000
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $39 Y
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
; $3A Z
        .byte   %01111110
        .byte   %00000110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01100000
        .byte   %01111110
        .byte   %00000000
; $3B [
        .byte   %00111100
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00111100
        .byte   %00000000
; $3C \
        .byte   %01000000
        .byte   %01100000
        .byte   %00110000
        .byte   %00011000
        .byte   %00001100
        .byte   %00000110
        .byte   %00000010
        .byte   %00000000
; $3D ]
        .byte   %00111100
        .byte   %00001100
        .byte   %00001100
        .byte   %00001100
        .byte   %00001100
        .byte   %00001100
        .byte   %00111100
        .byte   %00000000
; $3E ^
        .byte   %00011000
        .byte   %00111100
        .byte   %01100110
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $3F _
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %11111111
; $40 heart
        .byte   %00000000
        .byte   %01101100
        .byte   %11111110
        .byte   %11111110
        .byte   %01111100
        .byte   %00111000
        .byte   %00010000
        .byte   %00000000
; $41 vertical line, bar to the right
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011111
        .byte   %00011111
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
; $42 bar at the right edge
        .byte   %00000011
        .byte   %00000011
        .byte   %00000011
        .byte   %00000011
        .byte   %00000011
        .byte   %00000011
        .byte   %00000011
        .byte   %00000011
; $43 line up, bar to the left
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %11111000
        .byte   %11111000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $44 vertical line, bar to the left
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %11111000
        .byte   %11111000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
; $45 bar to the left, line down
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %11111000
        .byte   %11111000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
; $46 diagonal up
        .byte   %00000011
        .byte   %00000111
        .byte   %00001110
        .byte   %00011100
        .byte   %00111000
        .byte   %01110000
        .byte   %11100000
        .byte   %11000000
; $47 diagonal down
        .byte   %11000000
        .byte   %11100000
        .byte   %01110000
        .byte   %00111000
        .byte   %00011100
        .byte   %00001110
        .byte   %00000111
        .byte   %00000011
; $48 lower right triangle
        .byte   %00000001
        .byte   %00000011
        .byte   %00000111
        .byte   %00001111
        .byte   %00011111
        .byte   %00111111
        .byte   %01111111
        .byte   %11111111
; $49 lower right quarter
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00001111
        .byte   %00001111
        .byte   %00001111
        .byte   %00001111
; $4A lower left triangle
        .byte   %10000000
        .byte   %11000000
        .byte   %11100000
        .byte   %11110000
        .byte   %11111000
        .byte   %11111100
        .byte   %11111110
        .byte   %11111111
; $4B upper right quarter
        .byte   %00001111
        .byte   %00001111
        .byte   %00001111
        .byte   %00001111
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $4C upper left quarter
        .byte   %11110000
        .byte   %11110000
        .byte   %11110000
        .byte   %11110000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $4D bar at the top
        .byte   %11111111
        .byte   %11111111
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $4E bar at the bottom
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %11111111
        .byte   %11111111
; $4F lower left quarter
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %11110000
        .byte   %11110000
        .byte   %11110000
        .byte   %11110000
; $50 club
        .byte   %00011000
        .byte   %00111100
        .byte   %00111100
        .byte   %11011011
        .byte   %11111111
        .byte   %11011011
        .byte   %00011000
        .byte   %00111100
; $51 bar to the right, line down
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00011111
        .byte   %00011111
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
; $52 horizontal line
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %11111111
        .byte   %11111111
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $53 cross
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %11111111
        .byte   %11111111
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
; $54 ball
        .byte   %00000000
        .byte   %00111100
        .byte   %01111110
        .byte   %01111110
        .byte   %01111110
        .byte   %01111110
        .byte   %00111100
        .byte   %00000000
; $55 lower half
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %11111111
        .byte   %11111111
        .byte   %11111111
        .byte   %11111111
; $56 bar at the left edge
        .byte   %11000000
        .byte   %11000000
        .byte   %11000000
        .byte   %11000000
        .byte   %11000000
        .byte   %11000000
        .byte   %11000000
        .byte   %11000000
; $57 horizontal line, stem down
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
        .byte   %11111111
        .byte   %11111111
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
; $58 horizontal line, stem up
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %11111111
        .byte   %11111111
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $59 left half
        .byte   %11110000
        .byte   %11110000
        .byte   %11110000
        .byte   %11110000
        .byte   %11110000
        .byte   %11110000
        .byte   %11110000
        .byte   %11110000
; $5A line up, bar to the right
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011111
        .byte   %00011111
        .byte   %00000000
        .byte   %00000000
        .byte   %00000000
; $5B escape
        .byte   %11111100
        .byte   %11000000
        .byte   %11011000
        .byte   %11001100
        .byte   %00000110
        .byte   %00000011
        .byte   %00000001
        .byte   %00000000
; $5C arrow up
        .byte   %00011000
        .byte   %00111100
        .byte   %01111110
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00000000
; $5D arrow down
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %01111110
        .byte   %00111100
        .byte   %00011000
        .byte   %00000000
; $5E arrow left
        .byte   %00000000
        .byte   %00110000
        .byte   %01100000
        .byte   %11111110
        .byte   %01100000
        .byte   %00110000
        .byte   %00000000
        .byte   %00000000
; $5F arrow right
        .byte   %00000000
        .byte   %00001100
        .byte   %00000110
        .byte   %01111111
        .byte   %00000110
        .byte   %00001100
        .byte   %00000000
        .byte   %00000000
; $60 diamond
        .byte   %00010000
        .byte   %00111000
        .byte   %01111100
        .byte   %11111110
        .byte   %01111100
        .byte   %00111000
        .byte   %00010000
        .byte   %00000000
; $61 a
        .byte   %00000000
        .byte   %00000000
        .byte   %00111100
        .byte   %00000110
        .byte   %00111110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000000
; $62 b
        .byte   %01100000
        .byte   %01100000
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01111100
        .byte   %00000000
; $63 c
        .byte   %00000000
        .byte   %00000000
        .byte   %00111100
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %00111100
        .byte   %00000000
; $64 d
        .byte   %00000110
        .byte   %00000110
        .byte   %00111110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000000
; $65 e
        .byte   %00000000
        .byte   %00000000
        .byte   %00111100
        .byte   %01100110
        .byte   %01111110
        .byte   %01100000
        .byte   %00111100
        .byte   %00000000
; $66 f
        .byte   %00011100
        .byte   %00110000
        .byte   %01111100
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00000000
; $67 g
        .byte   %00000000
        .byte   %00000000
        .byte   %00111110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000110
        .byte   %00111100
; $68 h
        .byte   %01100000
        .byte   %01100000
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $69 i
        .byte   %00011000
        .byte   %00000000
        .byte   %00111000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00111100
        .byte   %00000000
; $6A j
        .byte   %00000110
        .byte   %00000000
        .byte   %00001110
        .byte   %00000110
        .byte   %00000110
        .byte   %00000110
        .byte   %01100110
        .byte   %00111100
; $6B k
        .byte   %01100000
        .byte   %01100000
        .byte   %01100110
        .byte   %01101100
        .byte   %01111000
        .byte   %01101100
        .byte   %01100110
        .byte   %00000000
; $6C l
        .byte   %00111000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00111100
        .byte   %00000000
; $6D m
        .byte   %00000000
        .byte   %00000000
        .byte   %01100110
        .byte   %01111111
        .byte   %01101011
        .byte   %01100011
        .byte   %01100011
        .byte   %00000000
; $6E n
        .byte   %00000000
        .byte   %00000000
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00000000
; $6F o
        .byte   %00000000
        .byte   %00000000
        .byte   %00111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00000000
; $70 p
        .byte   %00000000
        .byte   %00000000
        .byte   %01111100
        .byte   %01100110
        .byte   %01100110
        .byte   %01111100
        .byte   %01100000
        .byte   %01100000
; $71 q
        .byte   %00000000
        .byte   %00000000
        .byte   %00111110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000110
        .byte   %00000110
; $72 r
        .byte   %00000000
        .byte   %00000000
        .byte   %01101100
        .byte   %01110110
        .byte   %01100000
        .byte   %01100000
        .byte   %01100000
        .byte   %00000000
; $73 s
        .byte   %00000000
        .byte   %00000000
        .byte   %00111110
        .byte   %01100000
        .byte   %00111100
        .byte   %00000110
        .byte   %01111100
        .byte   %00000000
; $74 t
        .byte   %00110000
        .byte   %00110000
        .byte   %01111100
        .byte   %00110000
        .byte   %00110000
        .byte   %00110000
        .byte   %00011100
        .byte   %00000000
; $75 u
        .byte   %00000000
        .byte   %00000000
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000000
; $76 v
        .byte   %00000000
        .byte   %00000000
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111100
        .byte   %00011000
        .byte   %00000000
; $77 w
        .byte   %00000000
        .byte   %00000000
        .byte   %01100011
        .byte   %01100011
        .byte   %01101011
        .byte   %01111111
        .byte   %00110110
        .byte   %00000000
; $78 x
        .byte   %00000000
        .byte   %00000000
        .byte   %01100110
        .byte   %00111100
        .byte   %00011000
        .byte   %00111100
        .byte   %01100110
        .byte   %00000000
; $79 y
        .byte   %00000000
        .byte   %00000000
        .byte   %01100110
        .byte   %01100110
        .byte   %01100110
        .byte   %00111110
        .byte   %00000110
        .byte   %01111000
; $7A z
        .byte   %00000000
        .byte   %00000000
        .byte   %01111110
        .byte   %00001100
        .byte   %00011000
        .byte   %00110000
        .byte   %01111110
        .byte   %00000000
; $7B spade
        .byte   %00011000
        .byte   %00111100
        .byte   %01111110
        .byte   %11111111
        .byte   %01111110
        .byte   %00011000
        .byte   %00111100
        .byte   %00000000
; $7C vertical bar
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
        .byte   %00011000
; $7D clear screen
        .byte   %11111000
        .byte   %11100000
        .byte   %11010000
        .byte   %10001000
        .byte   %00000100
        .byte   %00000010
        .byte   %00000001
        .byte   %00000000
; $7E back space
        .byte   %00000110
        .byte   %00001110
        .byte   %00011110
        .byte   %00111110
        .byte   %00011110
        .byte   %00001110
        .byte   %00000110
        .byte   %00000000
; $7F tab
        .byte   %01100000
        .byte   %01110000
        .byte   %01111000
        .byte   %01111100
        .byte   %01111000
        .byte   %01110000
        .byte   %01100000
        .byte   %00000000
