/* The names that mean the printer, from the table the runner's test reads
 * too (tests/data/printer_names.txt): after SET PRINTER TO a name meaning
 * the printer (Harbour's default printer), a chart print lands in
 * printer.prn, as it does with no printer set; after any other name it goes
 * where SET PRINTER TO points.
 */

PROCEDURE Main()
   LOCAL cTable, cLine, aFields, nBefore, nRows := 0

   cTable := hb_MemoRead( hb_GetEnv( "SURVEYX_SOURCE_DIR" ) + "/tests/data/printer_names.txt" )
   Check( "the table is there", Len( cTable ) > 0, .T. )
   SetMode( 25, 80 )
   CFUNCZ( 0 )
   FOR EACH cLine IN hb_ATokens( StrTran( cTable, Chr( 13 ) ), Chr( 10 ) )
      IF Empty( cLine ) .OR. Left( cLine, 1 ) == "#"
         LOOP
      ENDIF
      /* Blank-separated columns. */
      aFields := {}
      AEval( hb_ATokens( AllTrim( cLine ), " " ), {| c | iif( Empty( c ), NIL, AAdd( aFields, c ) ) } )
      nRows++
      nBefore := hb_FSize( "printer.prn" )
      IF aFields[ 1 ] == "|lpr"
         /* Harbour's own default, which a plain SET PRINTER TO restores
          * without starting lpr. */
         SET PRINTER TO
      ELSE
         SET PRINTER TO ( aFields[ 1 ] )
      ENDIF
      Check( aFields[ 1 ] + ": the chart print", CFUNCZ( 31, 1, 0, " " ), 0 )
      SET PRINTER TO
      Check( aFields[ 1 ] + ": " + aFields[ 3 ], ;
         iif( hb_FSize( "printer.prn" ) == nBefore + 2, "printer", "file" ), ;
         iif( aFields[ 3 ] == "printer", "printer", "file" ) )
   NEXT
   Check( "rows read", nRows >= 10, .T. )

   CheckDone()
   RETURN
