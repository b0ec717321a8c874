* Prints the chart screen to the printer, for a dot-matrix printer (ESC/P) and a page printer (PCL).
* Run: surveyx run examples/print.prg --printer chart.prn
? "chart mode:", CFUNCZ(0)                  // CHART_OPEN
CFUNCZ(21, 2, 30, 15, "Survey results")     // CHART_TEXT at row 2, column 30
CFUNCZ(21, 4, 30, 11, "printed a quarter turn clockwise")
? "dot matrix:", CFUNCZ(31, 0, 1, " ")      // CHART_PRINT: ESC/P, 120 dots per inch, to the printer
? "page printer:", CFUNCZ(31, 2, 0, " ")    // CHART_PRINT: PCL raster, 75 dots per inch
CFUNCZ(3)                                   // CHART_CLOSE
