/* SX_PRINTER( cTarget ): the chart prints go to the printer a target
 * names, whatever SET PRINTER says: a file, or a CUPS queue, where a job
 * (every print up to the next SX_PRINTER(), or the idle time) that cannot
 * be sent is kept whole as surveyx-unsent-N.prn and raises a SURVEYX write
 * error naming it.
 */

PROCEDURE Main()
   LOCAL oErr, cStream

   SetMode( 25, 80 )
   CFUNCZ( 0 )

   /* A file target takes the prints, SET PRINTER TO gets none of them. */
   SET PRINTER TO app.prn
   Check( "file target: set", SX_PRINTER( "chosen.prn" ), .T. )
   Check( "file target: result", CFUNCZ( 31, 1, 0, " " ), 0 )
   Check( "file target: the print", hb_MemoRead( "chosen.prn" ), Chr( 10 ) + Chr( 12 ) )
   Check( "file target: SET PRINTER TO got nothing", hb_FSize( "app.prn" ), 0 )

   /* No target: back to SET PRINTER. */
   Check( "back: set", SX_PRINTER(), .T. )
   Check( "back: result", CFUNCZ( 31, 1, 0, " " ), 0 )
   SET PRINTER TO
   Check( "back: the print went to SET PRINTER TO", hb_MemoRead( "app.prn" ), Chr( 10 ) + Chr( 12 ) )
   Check( "back: the chosen file kept its one print", hb_FSize( "chosen.prn" ), 2 )

   /* A CUPS server that refuses the connection: the job, both prints, is
    * kept when the printer is given back; the idle time never ends it. */
   hb_SetEnv( "CUPS_SERVER", "127.0.0.1:1" )
   Check( "cups: set", SX_PRINTER( "cups:nosuch", 0 ), .T. )
   Check( "cups: first print", CFUNCZ( 31, 1, 0, " " ), 0 )
   Check( "cups: second print", CFUNCZ( 31, 1, 0, " " ), 0 )
   Check( "cups: nothing kept yet", File( "surveyx-unsent-1.prn" ), .F. )
   BEGIN SEQUENCE WITH {| e | Break( e ) }
      SX_PRINTER()
      Check( "cups: a write error", "none", "SURVEYX/5" )
   RECOVER USING oErr
      Check( "cups: a write error", oErr:subSystem + "/" + hb_ntos( oErr:subCode ), "SURVEYX/5" )
      Check( "cups: the reason and number", "(error 111)" $ oErr:description, .T. )
      Check( "cups: the kept file named", "surveyx-unsent-1.prn" $ oErr:description, .T. )
   END SEQUENCE
   cStream := hb_MemoRead( "surveyx-unsent-1.prn" )
   Check( "cups: the job kept whole", cStream, Replicate( Chr( 10 ) + Chr( 12 ), 2 ) )

   /* The idle time ends the job while the program goes on; the program
    * hears of the job that could not be sent at its next call. */
   Check( "idle: set", SX_PRINTER( "cups:nosuch", 0.2 ), .T. )
   Check( "idle: print", CFUNCZ( 31, 1, 0, " " ), 0 )
   hb_idleSleep( 1.5 )
   Check( "idle: kept while the program waits", hb_MemoRead( "surveyx-unsent-2.prn" ), Chr( 10 ) + Chr( 12 ) )
   oErr := ErrorOf( {|| CFUNCZ( 51 ) } )
   Check( "idle: raised at the next call", ;
      iif( oErr == NIL, "none", oErr:subSystem + "/" + hb_ntos( oErr:subCode ) ), "SURVEYX/5" )
   Check( "idle: raised once", ErrorOf( {|| CFUNCZ( 51 ) } ), NIL )
   SX_PRINTER()
   Check( "cups: bad idle time", ErrorOf( {|| SX_PRINTER( , -1 ) } ):subCode, 2 )
   Check( "cups: bad language", ErrorOf( {|| SX_PRINTER( , , "postscript" ) } ):subCode, 2 )
   SX_PRINTER( , 5, "escp" )

   CheckDone()
   RETURN
