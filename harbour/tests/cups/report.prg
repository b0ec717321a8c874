/* A report as a DOS application printed it, for tests/harbour_print_test.cpp:
 * two lines (SET PRINTER ON, ?), the chart on the screen (CFUNCZ( 31 )), a
 * closing line, a line of @ ... SAY with SET DEVICE TO PRINTER, and EJECT.
 *
 *   report [cPrinter] [cThen]
 *
 * cPrinter: where SET PRINTER TO points ("" or "-": Harbour's default
 * printer, as the program starts). cThen: "WAIT" waits in INKEY( 30 ) after
 * printing; "HOLD" waits for a file "go" and then closes the printer with
 * SET PRINTER TO, saying on standard output which error that raised.
 * Standard output says "printed" when the report is printed.
 */

PROCEDURE Main( cPrinter, cThen )
   LOCAL oErr, cRaised := "none"

   hb_default( @cPrinter, "" )
   hb_default( @cThen, "" )
   IF ! Empty( cPrinter ) .AND. !( cPrinter == "-" )
      SET PRINTER TO ( cPrinter )
   ENDIF
   SetMode( 25, 80 )
   CFUNCZ( 0 )
   CFUNCZ( 1, 3, 0 )
   CFUNCZ( 11, 1, 441, 418, 402, 405, 410, 399, 40, 30, 20, 4, .F. )

   SET PRINTER ON
   SET CONSOLE OFF
   ? "Survey results, ward 4"
   ? "Respondents: 112"
   CFUNCZ( 31, 0, 1, " " )
   ? "End of the report"
   SET DEVICE TO PRINTER
   @ PRow() + 2, 10 SAY "Signed:"
   SET DEVICE TO SCREEN
   EJECT
   SET PRINTER OFF
   SET CONSOLE ON
   OutStd( "printed" + hb_eol() )

   DO CASE
   CASE cThen == "WAIT"
      Inkey( 30 )
   CASE cThen == "HOLD"
      DO WHILE ! File( "go" )
         hb_idleSleep( 0.05 )
      ENDDO
      BEGIN SEQUENCE WITH {| e | Break( e ) }
         SET PRINTER TO
      RECOVER USING oErr
         cRaised := oErr:subSystem + "/" + hb_ntos( oErr:subCode )
      END SEQUENCE
      OutStd( "raised " + cRaised + hb_eol() )
   ENDCASE
   IF ! Empty( cPrinter ) .AND. !( cPrinter == "-" )
      SET PRINTER TO
   ENDIF
   RETURN
