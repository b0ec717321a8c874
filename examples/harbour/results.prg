/* The example result chart from a Harbour application: drawn on the
 * emulated VGA screen, saved as chart.png, printed (dot-matrix, ESC/P) to
 * chart.prn through the application's SET PRINTER TO, then, back in text
 * mode, a packed screen form unpacked onto Harbour's screen.
 *
 * Build and run, from the project's root (after a CMake build in
 * build-harbour/ made with -DSURVEYX_HARBOUR=DIR):
 *    hbmk2 examples/harbour/results.prg surveyx.hbc
 *    ./results            (./results NOWAIT leaves out the final key wait)
 * Another adapter: ./results EGA (or CGA, MCGA, HERCULES).
 */

#include "inkey.ch"

PROCEDURE Main( cFirst, cSecond )
   LOCAL lWait := .T., cAdapter := "vga", cArg, nResult, cForm

   FOR EACH cArg IN { cFirst, cSecond }
      IF HB_ISSTRING( cArg )
         IF Upper( cArg ) == "NOWAIT"
            lWait := .F.
         ELSE
            cAdapter := cArg
         ENDIF
      ENDIF
   NEXT
   SetMode( 25, 80 )
   SX_MACHINE( cAdapter )

   DrawChart()
   SX_SNAPSHOT( "chart.png" )

   /* CHART_PRINT to the printer (a target starting with a blank): print
    * mode 0 (ESC/P), density 2 (240 dots per inch, each pass struck
    * twice). */
   SET PRINTER TO chart.prn
   nResult := CFUNCZ( 31, 0, 2, " " )
   SET PRINTER TO
   CFUNCZ( 3 )                       /* CHART_CLOSE: back to text mode */

   cForm := X_SCREEN( 8, 40, Len( PackedForm() ), PackedForm() )
   RestScreen( 8, 20, 15, 59, cForm )
   @ 17, 20 SAY "chart.png written; chart.prn: " + iif( nResult == 0, "printed", "error " + hb_ntos( nResult ) )
   @ 18, 20 SAY X_REWORD( "What do you think of me ?" )   /* "What do I think of myself ?" */
   IF lWait
      @ 20, 20 SAY "Press a key"
      CFUNCZ( 41 )                   /* CHART_WAIT_KEY: the key stays for INKEY() */
      Inkey()
   ENDIF
   @ 22, 0 SAY ""
   RETURN

/* Five questions on the five-point scale for three groups of patients,
 * with difference arrows, benchmark marks and the legend in the "For:"
 * box. */
STATIC PROCEDURE DrawChart()
   CFUNCZ( 0 )                                  /* CHART_OPEN */
   CFUNCZ( 21, 0, 2, 15, "How satisfied are you with your stay at St. Mary's Hospital?" )
   CFUNCZ( 21, 1, 2, 7, "Patient survey, spring 2024: mean answer per question" )

   CFUNCZ( 1, 5, 0 )                            /* CHART_FRAME, five positions */
   CFUNCZ( 2, 5 )                               /* CHART_GRID */

   CFUNCZ( 25, 0, "Very good" )                 /* CHART_ROW_LABEL */
   CFUNCZ( 25, 2, "Good" )
   CFUNCZ( 25, 4, "Fair" )
   CFUNCZ( 25, 6, "Poor" )
   CFUNCZ( 25, 8, "Very poor" )

   CFUNCZ( 4, "Care", 1 )                       /* CHART_COLUMN_LABEL */
   CFUNCZ( 4, "Food", 2 )
   CFUNCZ( 4, "Room", 3 )
   CFUNCZ( 4, "Info", 4 )
   CFUNCZ( 4, "Wait", 5 )

   /* CHART_BARS: position; values of Ward 4, the surgical wards and the
    * whole hospital in hundredths of a scale point; their benchmarks;
    * threshold factors; the common factor; .F. for the point scale. */
   CFUNCZ( 11, 1, 441, 418, 402, 405, 410, 399, 40, 30, 20, 4, .F. )
   CFUNCZ( 11, 2, 287, 315, 333, 342, 330, 325, 40, 30, 20, 4, .F. )
   CFUNCZ( 11, 3, 372, 364, 356, 368, 360, 362, 40, 30, 20, 4, .F. )
   CFUNCZ( 11, 4, 398, 351, 347, 330, 356, 349, 40, 30, 20, 4, .F. )
   CFUNCZ( 11, 5, 226, 259, 281, 255, 262, 270, 40, 30, 20, 4, .F. )

   CFUNCZ( 23, 3, 14 )                          /* CHART_FOR_BOX */
   CFUNCZ( 24, 1, 0, "Ward 4 (cardiology)", "n = 112 patients", 15, 7 )
   CFUNCZ( 22, 7, 54, 1 )                       /* CHART_SWATCH */
   CFUNCZ( 24, 2, 0, "Surgical wards", "n = 486 patients", 15, 7 )
   CFUNCZ( 22, 9, 54, 2 )
   CFUNCZ( 24, 3, 0, "Whole hospital", "n = 2,371 patients", 15, 7 )
   CFUNCZ( 22, 11, 54, 3 )

   CFUNCZ( 5, 17, 1, 21, 78, 7 )                /* CHART_BOX */
   CFUNCZ( 21, 18, 3, 7, "Care: nursing care   Food: meals   Room: your room   Info: information" )
   CFUNCZ( 21, 19, 3, 7, "Wait: waiting time before admission" )
   CFUNCZ( 21, 20, 3, 7, "Cross and band: last year's benchmark.  Arrow: a clear change from it." )
   RETURN

/* A 40 x 8 survey form, packed: a double-line box with a title row and a
 * separator, cyan on blue, the title yellow on blue. Character plane first,
 * then the attribute plane; a count byte of 1 to 127 takes that many bytes
 * as they are, 256 - n repeats the next byte n times. */
STATIC FUNCTION PackedForm()
   LOCAL cPacked, nRow, cFrame := Chr( 27 ), cTitle := "  Customer survey 1994" + Space( 16 )

   cPacked := Chr( 1 ) + Chr( 201 ) + Chr( 218 ) + Chr( 205 ) + Chr( 1 ) + Chr( 187 )
   cPacked += Chr( 1 ) + Chr( 186 ) + Chr( 38 ) + cTitle + Chr( 1 ) + Chr( 186 )
   cPacked += Chr( 1 ) + Chr( 199 ) + Chr( 218 ) + Chr( 196 ) + Chr( 1 ) + Chr( 182 )
   FOR nRow := 3 TO 6
      cPacked += Chr( 1 ) + Chr( 186 ) + Chr( 218 ) + " " + Chr( 1 ) + Chr( 186 )
   NEXT
   cPacked += Chr( 1 ) + Chr( 200 ) + Chr( 218 ) + Chr( 205 ) + Chr( 1 ) + Chr( 188 )
   cPacked += Chr( 216 ) + cFrame
   cPacked += Chr( 1 ) + cFrame + Chr( 218 ) + Chr( 30 ) + Chr( 1 ) + cFrame
   cPacked += Chr( 216 ) + cFrame
   FOR nRow := 3 TO 6
      cPacked += Chr( 1 ) + cFrame + Chr( 218 ) + Chr( 31 ) + Chr( 1 ) + cFrame
   NEXT
   cPacked += Chr( 216 ) + cFrame
   RETURN cPacked
