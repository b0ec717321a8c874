* A result chart printed for a dot-matrix printer (ESC/P, both densities) and a page printer (PCL), one job after the other.
* Run: surveyx run examples/print.prg --printer chart.prn   (the printer is printer.prn without --printer)
? "chart mode:", CFUNCZ(0)                  // CHART_OPEN
CFUNCZ(21, 0, 2, 15, "Patient survey, spring 2024: mean answer per question")   // CHART_TEXT

* The frame for three positions, its dotted scale lines and the labels.
CFUNCZ(1, 3, 0)                             // CHART_FRAME
CFUNCZ(2, 3)                                // CHART_GRID
CFUNCZ(25, 0, "Very good")                  // CHART_ROW_LABEL
CFUNCZ(25, 4, "Fair")
CFUNCZ(25, 8, "Very poor")
CFUNCZ(4, "Care", 1)                        // CHART_COLUMN_LABEL
CFUNCZ(4, "Food", 2)
CFUNCZ(4, "Wait", 3)

*       pos  values          benchmarks      thresholds    common percent
CFUNCZ(11, 1, 441, 418, 402,   405, 410, 399,   40, 30, 20,  4,  .F.)   // CHART_BARS
CFUNCZ(11, 2, 287, 315, 333,   342, 330, 325,   40, 30, 20,  4,  .F.)
CFUNCZ(11, 3, 226, 259, 281,   255, 262, 270,   40, 30, 20,  4,  .F.)

CFUNCZ(23, 3, 14)                           // CHART_FOR_BOX
CFUNCZ(24, 1, 0, "Ward 4", "n = 112", 15, 7)   // CHART_FOR_ENTRY
CFUNCZ(22, 7, 54, 1)                        // CHART_SWATCH
CFUNCZ(24, 2, 0, "Surgical wards", "n = 486", 15, 7)
CFUNCZ(22, 9, 54, 2)
CFUNCZ(24, 3, 0, "Whole hospital", "n = 2,371", 15, 7)
CFUNCZ(22, 11, 54, 3)

* A blank first character sends the job to the printer; each gives 0.
? "dot matrix, 120 dpi:", CFUNCZ(31, 0, 1, " ")   // CHART_PRINT: ESC/P, each pass struck once
? "dot matrix, 240 dpi:", CFUNCZ(31, 0, 2, " ")   // CHART_PRINT: ESC/P, each pass struck twice
? "page printer:", CFUNCZ(31, 2, 0, " ")          // CHART_PRINT: PCL raster, 75 dots per inch
CFUNCZ(3)                                   // CHART_CLOSE
