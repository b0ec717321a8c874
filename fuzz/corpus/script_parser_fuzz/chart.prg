* A result chart: five questions on the five-point scale for three groups, with arrows, benchmarks and the "For:" box.
* Run: surveyx run examples/chart.prg --png chart.png   (add --adapter ega, cga, mcga or hercules for the other screens)
CFUNCZ(0)                                   // CHART_OPEN: the chart mode of the adapter
CFUNCZ(21, 0, 2, 15, "How satisfied are you with your stay at St. Mary's Hospital?")
CFUNCZ(21, 1, 2, 7, "Patient survey, spring 2024: mean answer per question")

* The frame for five positions (columns 23 to 49) and its dotted scale lines.
positions := 5
CFUNCZ(1, positions, 0)                     // CHART_FRAME
CFUNCZ(2, positions)                        // CHART_GRID

* Scale labels: label k stands in row k + 5, so 0 is the top scale row (500).
CFUNCZ(25, 0, "Very good")                  // CHART_ROW_LABEL
CFUNCZ(25, 2, "Good")
CFUNCZ(25, 4, "Fair")
CFUNCZ(25, 6, "Poor")
CFUNCZ(25, 8, "Very poor")

* Position labels under the ticks.
CFUNCZ(4, "Care", 1)                        // CHART_COLUMN_LABEL
CFUNCZ(4, "Food", 2)
CFUNCZ(4, "Room", 3)
CFUNCZ(4, "Info", 4)
CFUNCZ(4, "Wait", 5)

* One group of bars a question: values of Ward 4, the surgical wards and the
* whole hospital in hundredths of a scale point (100 = very poor, 500 = very
* good), the benchmark of each from last year, the threshold factor of each
* group and the common one. An arrow marks a group whose value differs from
* its benchmark by more than threshold x common factor / 10 hundredths.
*       pos  values          benchmarks      thresholds    common percent
CFUNCZ(11, 1, 441, 418, 402,   405, 410, 399,   40, 30, 20,  4,  .F.)   // CHART_BARS
CFUNCZ(11, 2, 287, 315, 333,   342, 330, 325,   40, 30, 20,  4,  .F.)
CFUNCZ(11, 3, 372, 364, 356,   368, 360, 362,   40, 30, 20,  4,  .F.)
CFUNCZ(11, 4, 398, 351, 347,   330, 356, 349,   40, 30, 20,  4,  .F.)
CFUNCZ(11, 5, 226, 259, 281,   255, 262, 270,   40, 30, 20,  4,  .F.)

* The "For:" box with one entry a group; each entry's second row carries the
* group's swatch (columns 54 and 55) before its count.
CFUNCZ(23, 3, 14)                           // CHART_FOR_BOX: three entries, colour 14
CFUNCZ(24, 1, 0, "Ward 4 (cardiology)", "n = 112 patients", 15, 7)   // CHART_FOR_ENTRY
CFUNCZ(22, 7, 54, 1)                        // CHART_SWATCH: series 1
CFUNCZ(24, 2, 0, "Surgical wards", "n = 486 patients", 15, 7)
CFUNCZ(22, 9, 54, 2)
CFUNCZ(24, 3, 0, "Whole hospital", "n = 2,371 patients", 15, 7)
CFUNCZ(22, 11, 54, 3)

* Caption: what the marks mean, in a box through the centres of its corner cells.
CFUNCZ(5, 17, 1, 21, 78, 7)                 // CHART_BOX
CFUNCZ(21, 18, 3, 7, "Care: nursing care   Food: meals   Room: your room   Info: information")
CFUNCZ(21, 19, 3, 7, "Wait: waiting time before admission")
CFUNCZ(21, 20, 3, 7, "Cross and band: last year's benchmark.  Arrow: a clear change from it.")
