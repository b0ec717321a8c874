* The main job: a survey result chart on the screen, a one-page text report
* of its results on the printer, the chart printed on a dot-matrix and on a
* page printer, then a text screen unpacked from a packed image.
* Run: surveyx demo   (the same as: surveyx run examples/demo.prg -o surveyx-demo
*      --printer surveyx-demo/printer.prn --keys " ")
*
* The survey application draws its charts in text cells: rows 5 to 13 carry
* the five-point scale, one group of three bars stands at column 5p + 21 for
* position p, and the For box fills columns 52 to 79.

mode := CFUNCZ(0)                       // CHART_OPEN: the chart mode of this adapter
CFUNCZ(21, 1, 2, 15, "Customer satisfaction survey 2026")
CFUNCZ(21, 2, 2, 7, "How do you rate our branch? Mean scores, 1 = very poor to 5 = very good")

* Frame and dotted grid for five positions, then the scale labels.
CFUNCZ(1, 5, 0)
CFUNCZ(2, 5)
CFUNCZ(25, 0, "5 very good")
CFUNCZ(25, 2, "4 good")
CFUNCZ(25, 4, "3 fair")
CFUNCZ(25, 6, "2 poor")
CFUNCZ(25, 8, "1 very poor")

* Positions: the questions of the survey.
CFUNCZ(4, "Team", 1)
CFUNCZ(4, "Wait", 2)
CFUNCZ(4, "Cost", 3)
CFUNCZ(4, "Shop", 4)
CFUNCZ(4, "Help", 5)

* CHART_BARS: position; values of the three series (scale points in
* hundredths); their comparison values (last year's survey); threshold
* factors per series and a common one. An arrow marks a result that differs
* from its comparison by more than f x g / 10 hundredths of a scale point
* (here 10 x 50 / 10 = 50, half a point).
CFUNCZ(11, 1, 412, 398, 371, 352, 380, 376, 10, 10, 10, 50, .F.)
CFUNCZ(11, 2, 318, 365, 340, 372, 361, 352, 10, 10, 10, 50, .F.)
CFUNCZ(11, 3, 287, 301, 264, 281, 340, 300, 10, 10, 10, 50, .F.)
CFUNCZ(11, 4, 356, 342, 389, 350, 338, 331, 10, 10, 10, 50, .F.)
CFUNCZ(11, 5, 441, 402, 418, 382, 396, 411, 10, 10, 10, 50, .F.)

* Legend: a swatch of each series and its text.
CFUNCZ(22, 17, 23, 1)
CFUNCZ(21, 17, 26, 13, "This branch")
CFUNCZ(22, 18, 23, 2)
CFUNCZ(21, 18, 26, 15, "Region North")
CFUNCZ(22, 19, 23, 3)
CFUNCZ(21, 19, 26, 12, "All branches")
CFUNCZ(21, 20, 23, 7, "Team: our staff  Wait: waiting time  Cost: prices")
CFUNCZ(21, 21, 23, 7, "Shop: the shop floor  Help: advice and after-sales")
CFUNCZ(21, 17, 52, 7, "Bands, crosses: 2025")
CFUNCZ(21, 18, 52, 7, "Arrows: changed by more")
CFUNCZ(21, 19, 52, 7, "than half a scale point")

* The For box with three entries of two texts.
CFUNCZ(23, 3, 14)
CFUNCZ(24, 1, 0, "Branch:", "Leeds, Briggate", 14, 15)
CFUNCZ(24, 2, 0, "Period:", "January to November", 14, 15)
CFUNCZ(24, 3, 0, "Sample:", "1,248 interviews", 14, 15)

* A caption in the status rows below the chart.
CFUNCZ(21, 24, 2, 7, "Chart 3 of 12 - press a key to print it")
SX_SNAPSHOT("chart.png")
CFUNCZ(41)                              // CHART_WAIT_KEY: the key stays for INKEY()
key := INKEY()

* The report page: the results as text on the dot-matrix printer, before
* the chart. ESC @ resets the printer; the heading is emphasized (ESC E) and
* double width (ESC W 1); the table is drawn with the box-drawing
* characters of code page 437, which the printer's graphics character table
* holds. EJECT ends the page with a form feed.
SET PRINTER ON
SET CONSOLE OFF
esc := CHR(27)
v := CHR(179)
bar := REPLICATE(CHR(196), 14)
?? esc + "@" + esc + "E" + esc + "W" + CHR(1) + "Customer satisfaction 2026" + esc + "W" + CHR(0) + esc + "F"
?
? "Branch: Leeds, Briggate    Period: January to November    Sample: 1,248"
? "Mean scores, 1 = very poor to 5 = very good; last year's in brackets"
?
? CHR(218) + REPLICATE(CHR(196), 10) + CHR(194) + bar + CHR(194) + bar + CHR(194) + bar + CHR(191)
? v + " Question " + v + " This branch  " + v + " Region North " + v + " All branches " + v
? CHR(195) + REPLICATE(CHR(196), 10) + CHR(197) + bar + CHR(197) + bar + CHR(197) + bar + CHR(180)
? v + " Team     " + v + " 4.12 (3.52)  " + v + " 3.98 (3.80)  " + v + " 3.71 (3.76)  " + v
? v + " Wait     " + v + " 3.18 (3.72)  " + v + " 3.65 (3.61)  " + v + " 3.40 (3.52)  " + v
? v + " Cost     " + v + " 2.87 (2.81)  " + v + " 3.01 (3.40)  " + v + " 2.64 (3.00)  " + v
? v + " Shop     " + v + " 3.56 (3.50)  " + v + " 3.42 (3.38)  " + v + " 3.89 (3.31)  " + v
? v + " Help     " + v + " 4.41 (3.82)  " + v + " 4.02 (3.96)  " + v + " 4.18 (4.11)  " + v
? CHR(192) + REPLICATE(CHR(196), 10) + CHR(193) + bar + CHR(193) + bar + CHR(193) + bar + CHR(217)
?
? "Changed by more than half a point: Team and Help up, Wait down."
?
? esc + "E" + "SURVEYX" + esc + "F" + "   Report 3 of 12    The chart follows on the next pages."
EJECT
SET PRINTER OFF
SET CONSOLE ON

* Print it: dot-matrix (ESC/P, quadruple density) and page printer (PCL).
? "printing, dot-matrix:", CFUNCZ(31, 0, 2, " ")
? "printing, page printer:", CFUNCZ(31, 2, 0, " ")

* Back to text mode, and the survey entry screen, stored packed: a 80 x 25
* image whose character plane is one literal run a row and whose attribute
* plane is repeat runs. One of its lines is a questionnaire text reworded by
* X_REWORD from the interviewer's to the respondent's side.
CFUNCZ(3)
question := "Please tell me what you think of the advice given to me "
reworded := X_REWORD(question)

w := 70                                 // inside width of the box
top := SPACE(4) + CHR(201) + REPLICATE(CHR(205), w) + CHR(187) + SPACE(4)
sep := SPACE(4) + CHR(199) + REPLICATE(CHR(196), w) + CHR(182) + SPACE(4)
bottom := SPACE(4) + CHR(200) + REPLICATE(CHR(205), w) + CHR(188) + SPACE(4)
title := " SURVEYX   Survey entry"
title := title + SPACE(80 - LEN(title))
keys := "  F1 Help   F2 Save   F5 Next question   F10 Chart   Esc Quit"
keys := keys + SPACE(80 - LEN(keys))

t1 := " Questionnaire:  Customer satisfaction 2026"
t2 := " Respondent no.: 0417          Interviewer: J. Smith"
t3 := " Branch:         Leeds, Briggate"
t4 := " Date:           12 November 2026"
t5 := " Q7  " + reworded
t6 := "      1 very poor   2 poor   3 fair   4 good   5 very good"
t7 := " Answer:  4"
t8 := " As the interviewer reads it:"
t9 := "      " + question

packed := CHR(80) + title
packed := packed + CHR(80) + SPACE(80)
packed := packed + CHR(80) + top
line := t1
packed := packed + CHR(80) + SPACE(4) + CHR(186) + line + SPACE(w - LEN(line)) + CHR(186) + SPACE(4)
packed := packed + CHR(80) + sep
line := t2
packed := packed + CHR(80) + SPACE(4) + CHR(186) + line + SPACE(w - LEN(line)) + CHR(186) + SPACE(4)
line := t3
packed := packed + CHR(80) + SPACE(4) + CHR(186) + line + SPACE(w - LEN(line)) + CHR(186) + SPACE(4)
line := t4
packed := packed + CHR(80) + SPACE(4) + CHR(186) + line + SPACE(w - LEN(line)) + CHR(186) + SPACE(4)
packed := packed + CHR(80) + SPACE(4) + CHR(186) + SPACE(w) + CHR(186) + SPACE(4)
line := t5
packed := packed + CHR(80) + SPACE(4) + CHR(186) + line + SPACE(w - LEN(line)) + CHR(186) + SPACE(4)
packed := packed + CHR(80) + SPACE(4) + CHR(186) + SPACE(w) + CHR(186) + SPACE(4)
line := t6
packed := packed + CHR(80) + SPACE(4) + CHR(186) + line + SPACE(w - LEN(line)) + CHR(186) + SPACE(4)
packed := packed + CHR(80) + SPACE(4) + CHR(186) + SPACE(w) + CHR(186) + SPACE(4)
line := t7
packed := packed + CHR(80) + SPACE(4) + CHR(186) + line + SPACE(w - LEN(line)) + CHR(186) + SPACE(4)
FOR row := 14 TO 17
  packed := packed + CHR(80) + SPACE(4) + CHR(186) + SPACE(w) + CHR(186) + SPACE(4)
NEXT
packed := packed + CHR(80) + sep
line := t8
packed := packed + CHR(80) + SPACE(4) + CHR(186) + line + SPACE(w - LEN(line)) + CHR(186) + SPACE(4)
line := t9
packed := packed + CHR(80) + SPACE(4) + CHR(186) + line + SPACE(w - LEN(line)) + CHR(186) + SPACE(4)
packed := packed + CHR(80) + bottom
packed := packed + CHR(80) + SPACE(80)
packed := packed + CHR(80) + keys
packed := packed + CHR(80) + SPACE(80)

* Attributes: 256 - n repeats the next byte n times. Black on grey bars,
* the box yellow-edged on blue, the reworded line bright, the rest blue.
bar := CHR(176) + CHR(112)
blank := CHR(176) + CHR(23)
edge := CHR(252) + CHR(23) + CHR(255) + CHR(27) + CHR(186)
body := edge + CHR(31) + CHR(255) + CHR(27) + CHR(252) + CHR(23)
bright := edge + CHR(30) + CHR(255) + CHR(27) + CHR(252) + CHR(23)
border := CHR(252) + CHR(23) + CHR(184) + CHR(27) + CHR(252) + CHR(23)
packed := packed + bar + blank + border
FOR row := 3 TO 8
  packed := packed + body
NEXT
packed := packed + bright
FOR row := 10 TO 20
  packed := packed + body
NEXT
packed := packed + border + blank + bar + blank
image := X_SCREEN(25, 80, LEN(packed), packed)
RESTSCREEN(0, 0, 24, 79, image)
SX_SNAPSHOT("screen.png")
? "screen image:", LEN(packed), "packed bytes unpacked to", LEN(image)
? "reworded:", reworded
