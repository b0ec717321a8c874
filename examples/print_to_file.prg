* Appends a chart print to the end of an existing file; the file is never created, so create it first.
* Run: touch chart.prn && surveyx run examples/print_to_file.prg
CFUNCZ(0)                                   // CHART_OPEN
CFUNCZ(21, 2, 30, 15, "Survey results")     // CHART_TEXT
? "print to chart.prn:", CFUNCZ(31, 0, 0, "chart.prn")   // 0 when done, 2 when chart.prn does not exist
CFUNCZ(3)                                   // CHART_CLOSE
