/* CHART_PRINT (CFUNCZ( 31 )) from Harbour: a chart drawn and printed to an
 * existing file, to the application's SET PRINTER TO file among its own
 * printer output, and to printer.prn when the application chose no
 * printer; every stream as the built-in runtime sends it. The prompt,
 * progress and error lines of a print in a text mode land on Harbour's
 * screen.
 */

PROCEDURE Main()
   LOCAL aDraw := { ;
      'CFUNCZ(0)', 'CFUNCZ(1, 5, 0)', 'CFUNCZ(2, 5)', 'CFUNCZ(25, 0, "Very good")', 'CFUNCZ(4, "Care", 1)', ;
      'CFUNCZ(11, 1, 441, 418, 402, 405, 410, 399, 40, 30, 20, 4, .F.)', ;
      'CFUNCZ(11, 2, 287, 315, 333, 342, 330, 325, 40, 30, 20, 4, .F.)', ;
      'CFUNCZ(23, 3, 14)', 'CFUNCZ(24, 1, 0, "Ward 4", "n = 112", 15, 7)', 'CFUNCZ(22, 7, 54, 1)', ;
      'CFUNCZ(5, 17, 1, 21, 78, 7)', 'CFUNCZ(21, 18, 3, 7, "Caption")' }
   LOCAL cExpr, cScript := "", cOut, cStream

   SetMode( 25, 80 )
   FOR EACH cExpr IN aDraw
      &( cExpr )
      cScript += cExpr + Chr( 10 )
   NEXT

   /* The built-in runtime's streams for the same chart: ESC/P at density 2
    * into an existing file, PCL to its printer. */
   hb_MemoWrit( "builtin-file.prn", "" )
   IF ! RunBuiltIn( "reference streams", cScript + 'CFUNCZ(31, 0, 2, "builtin-file.prn")' + Chr( 10 ) + ;
                    'CFUNCZ(31, 2, 1, " ")' + Chr( 10 ), "--printer builtin-printer.prn", @cOut )
      CheckDone()
      RETURN
   ENDIF
   Check( "reference ESC/P stream is a chart", Len( hb_MemoRead( "builtin-file.prn" ) ) > 10000, .T. )

   /* An existing file gets the print after its old contents. */
   hb_MemoWrit( "target.prn", "OLD" )
   Check( "file target: result", CFUNCZ( 31, 0, 2, "target.prn" ), 0 )
   cStream := hb_MemoRead( "target.prn" )
   Check( "file target: old contents first", Left( cStream, 3 ), "OLD" )
   Check( "file target: ESC/P stream as in the built-in runtime", SubStr( cStream, 4 ) == hb_MemoRead( "builtin-file.prn" ), .T. )

   /* A file that does not exist is not created: error 2. */
   Check( "missing file: error 2", CFUNCZ( 31, 0, 2, "missing.prn" ), 2 )
   Check( "missing file: not created", File( "missing.prn" ), .F. )
   Check( "empty target: error 2", CFUNCZ( 31, 0, 2, "" ), 2 )

   /* The printer is where SET PRINTER TO points, among the application's
    * own printer output. */
   SET PRINTER TO app.prn
   SET PRINTER ON
   SET CONSOLE OFF
   ?? "before"
   Check( "printer: result", CFUNCZ( 31, 2, 1, " and whatever follows" ), 0 )
   ?? "after"
   SET PRINTER OFF
   SET CONSOLE ON
   SET PRINTER TO
   cStream := hb_MemoRead( "app.prn" )
   Check( "printer: the application's text around the print", Left( cStream, 6 ) + Right( cStream, 5 ), "beforeafter" )
   Check( "printer: PCL stream as in the built-in runtime", SubStr( cStream, 7, Len( cStream ) - 11 ) == hb_MemoRead( "builtin-printer.prn" ), .T. )
   Check( "no printer.prn while the application chose a printer", File( "printer.prn" ), .F. )

   /* After CHART_CLOSE the configuration still describes the chart mode:
    * the status lines land on Harbour's screen, among the application's
    * text. */
   CFUNCZ( 3 )
   CLS
   @ 5, 0 SAY "the application's screen"
   hb_MemoWrit( "closed.prn", "" )
   Check( "print after close: result", CFUNCZ( 31, 0, 1, "closed.prn" ), 0 )
   Check( "print after close: prompt and progress on Harbour's screen", ScreenText( 23, 0, 45 ), ;
      " FILE -> closed.prn <-         98 % COMPLETE " )
   Check( "print after close: the application's text stays", ScreenText( 5, 0, 24 ), "the application's screen" )

   /* A machine with no chart mode: no pixels, only LF FF. */
   SX_MACHINE( "mda" )
   CFUNCZ( 0 )
   hb_MemoWrit( "text.prn", "" )
   Check( "no chart mode: result", CFUNCZ( 31, 0, 1, "text.prn" ), 0 )
   Check( "no chart mode: only LF FF", hb_MemoRead( "text.prn" ), Chr( 10 ) + Chr( 12 ) )

   /* A printer that takes nothing (printer.prn is a directory): one error
    * line, the job still ends with 0, and the next job prints again. */
   CLS
   hb_DirCreate( "printer.prn" )
   CFUNCZ( 21, 0, 0, 7, "" )   /* the error line is written where the text position stands */
   Check( "refusing printer: result", CFUNCZ( 31, 1, 1, " " ), 0 )
   Check( "refusing printer: error line with errno 21", ScreenText( 0, 0, 12 ), "    Error 21" )
   SET PRINTER TO app2.prn
   Check( "after the error: result", CFUNCZ( 31, 1, 1, " " ), 0 )
   SET PRINTER TO
   Check( "after the error: printed again", hb_MemoRead( "app2.prn" ), Chr( 10 ) + Chr( 12 ) )

   hb_DirDelete( "printer.prn" )

   /* With no SET PRINTER TO of its own, the printer is printer.prn. */
   Check( "default printer: result", CFUNCZ( 31, 1, 1, " " ), 0 )
   Check( "default printer: print mode 1 sends LF FF only", hb_MemoRead( "printer.prn" ), Chr( 10 ) + Chr( 12 ) )
   CFUNCZ( 31, 3, 1, " " )
   Check( "default printer: appended to", hb_MemoRead( "printer.prn" ), Replicate( Chr( 10 ) + Chr( 12 ), 2 ) )

   CheckDone()
   RETURN
