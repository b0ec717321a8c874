* A chart print appended to the end of an existing file, which is never created: create it first.
* Run: touch chart.prn && surveyx run examples/print_to_file.prg
CFUNCZ(0)                                   // CHART_OPEN
CFUNCZ(21, 0, 2, 15, "Patient survey, spring 2024")   // CHART_TEXT
CFUNCZ(1, 3, 0)                             // CHART_FRAME
CFUNCZ(2, 3)                                // CHART_GRID
CFUNCZ(11, 1, 441, 418, 402, 405, 410, 399, 40, 30, 20, 4, .F.)   // CHART_BARS
CFUNCZ(11, 2, 287, 315, 333, 342, 330, 325, 40, 30, 20, 4, .F.)
CFUNCZ(11, 3, 226, 259, 281, 255, 262, 270, 40, 30, 20, 4, .F.)
* Not a blank first: a file path. 0 when printed, 2 when chart.prn does not exist.
? "print to chart.prn:", CFUNCZ(31, 0, 0, "chart.prn")
CFUNCZ(3)                                   // CHART_CLOSE
