* A packed 40 x 8 screen form, unpacked with X_SCREEN into its two bytes a cell.
* Run: surveyx run examples/screen_image.prg --png form.png
*
* The form: a double-line box (code page 437 line characters) with a title
* row and a single-line separator, the frame cyan on blue (attribute 1Bh),
* the title yellow on blue (1Eh), the rest white on blue (1Fh).
* A packed image is two planes of runs, characters first, then attributes.
* A count byte of 1 to 127 takes that many bytes as they are; 256 - n
* repeats the next byte n times (CHR(218): 38 times, CHR(216): 40 times).
frame := CHR(27)
title := "  Customer survey 1994" + SPACE(16)

* Character plane: 8 rows of 40 cells.
packed := CHR(1) + CHR(201) + CHR(218) + CHR(205) + CHR(1) + CHR(187)
packed := packed + CHR(1) + CHR(186) + CHR(38) + title + CHR(1) + CHR(186)
packed := packed + CHR(1) + CHR(199) + CHR(218) + CHR(196) + CHR(1) + CHR(182)
FOR row := 3 TO 6
  packed := packed + CHR(1) + CHR(186) + CHR(218) + " " + CHR(1) + CHR(186)
NEXT
packed := packed + CHR(1) + CHR(200) + CHR(218) + CHR(205) + CHR(1) + CHR(188)

* Attribute plane: it begins where the character plane is full.
packed := packed + CHR(216) + frame
packed := packed + CHR(1) + frame + CHR(218) + CHR(30) + CHR(1) + frame
packed := packed + CHR(216) + frame
FOR row := 3 TO 6
  packed := packed + CHR(1) + frame + CHR(218) + CHR(31) + CHR(1) + frame
NEXT
packed := packed + CHR(216) + frame

image := X_SCREEN(8, 40, LEN(packed), packed)
* Put the form on the text screen at row 8, column 20 (0-based, inclusive).
RESTSCREEN(8, 20, 15, 59, image)
? "packed bytes:", LEN(packed)
? "screen bytes:", LEN(image)
* The result is always rows x columns x 2 bytes, however little is unpacked.
? "nothing unpacked:", LEN(X_SCREEN(8, 40, 0, packed))
* Character, attribute, character, attribute: three cells, attribute "7".
? X_SCREEN(1, 3, 6, CHR(3) + "abc" + CHR(253) + "7")
