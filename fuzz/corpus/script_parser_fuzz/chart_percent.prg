* A result chart on the percentage scale: the share of "yes" answers in five age groups for three groups of patients.
* Run: surveyx run examples/chart_percent.prg --png chart_percent.png   (add --adapter ega, cga, mcga or hercules for the other screens)
CFUNCZ(0)                                   // CHART_OPEN
CFUNCZ(21, 0, 2, 15, "Would you recommend St. Mary's Hospital to your family and friends?")
CFUNCZ(21, 1, 2, 7, "Patient survey, spring 2024: share of patients answering yes")

positions := 5
CFUNCZ(1, positions, 0)                     // CHART_FRAME
CFUNCZ(2, positions)                        // CHART_GRID

CFUNCZ(25, 0, "100 %")                      // CHART_ROW_LABEL: 100 % on the top scale row
CFUNCZ(25, 2, "75 %")
CFUNCZ(25, 4, "50 %")
CFUNCZ(25, 6, "25 %")
CFUNCZ(25, 8, "0 %")

* Age groups along the frame.
CFUNCZ(4, "<30", 1)                         // CHART_COLUMN_LABEL
CFUNCZ(4, "30+", 2)
CFUNCZ(4, "45+", 3)
CFUNCZ(4, "60+", 4)
CFUNCZ(4, "75+", 5)

* Percentages of Ward 4, the surgical wards and the whole hospital; on the
* percentage scale the benchmarks and factors are passed but draw nothing.
*       pos  percent         benchmarks      thresholds   common  percent
CFUNCZ(11, 1, 72, 66, 69,      0, 0, 0,        0, 0, 0,     0,  .T.)   // CHART_BARS
CFUNCZ(11, 2, 81, 74, 77,      0, 0, 0,        0, 0, 0,     0,  .T.)
CFUNCZ(11, 3, 88, 79, 83,      0, 0, 0,        0, 0, 0,     0,  .T.)
CFUNCZ(11, 4, 93, 85, 86,      0, 0, 0,        0, 0, 0,     0,  .T.)
CFUNCZ(11, 5, 97, 0, 89,       0, 0, 0,        0, 0, 0,     0,  .T.)

CFUNCZ(23, 3, 14)                           // CHART_FOR_BOX
CFUNCZ(24, 1, 0, "Ward 4 (cardiology)", "n = 112 patients", 15, 7)   // CHART_FOR_ENTRY
CFUNCZ(22, 7, 54, 1)                        // CHART_SWATCH
CFUNCZ(24, 2, 0, "Surgical wards", "n = 486 patients", 15, 7)
CFUNCZ(22, 9, 54, 2)
CFUNCZ(24, 3, 0, "Whole hospital", "n = 2,371 patients", 15, 7)
CFUNCZ(22, 11, 54, 3)

CFUNCZ(21, 18, 3, 7, "Age of the patient in years. The surgical wards had no patients over 75.")
