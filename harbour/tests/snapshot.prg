/* SX_SNAPSHOT and SX_MACHINE: a chart mode's snapshot is the emulated
 * screen, a text mode's is Harbour's own screen, each the PNG the built-in
 * runtime writes for the same screen; bad arguments raise SURVEYX errors
 * and change nothing.
 */

#include "error.ch"

PROCEDURE Main()
   LOCAL cForm, cScript, oError, cOut

   SetMode( 25, 80 )

   /* Text mode: what the application and a chart command wrote, against
    * the same cells put on the built-in runtime's screen with RESTSCREEN. */
   cForm := Replicate( "A" + Chr( 0x1E ) + Chr( 201 ) + Chr( 0x1B ), 40 )
   RestScreen( 3, 0, 3, 79, cForm )
   CFUNCZ( 21, 5, 10, 12, "chart text" )
   Check( "text mode snapshot written", SX_SNAPSHOT( "text.png" ), .T. )
   cScript := 'RESTSCREEN(3, 0, 3, 79, REPLICATE("A" + CHR(30) + CHR(201) + CHR(27), 40))' + Chr( 10 ) + ;
              'CFUNCZ(21, 5, 10, 12, "chart text")' + Chr( 10 ) + ;
              'SX_SNAPSHOT("text-builtin.png")' + Chr( 10 )
   IF RunBuiltIn( "text mode snapshot", cScript, "", @cOut )
      Check( "text mode snapshot as in the built-in runtime", hb_MemoRead( "text.png" ) == hb_MemoRead( "text-builtin.png" ), .T. )
   ENDIF

   /* Chart mode on EGA: the emulated screen's pixels. */
   SX_MACHINE( "ega" )
   cScript := 'CFUNCZ(0)' + Chr( 10 ) + 'CFUNCZ(1, 4, 0)' + Chr( 10 ) + 'CFUNCZ(2, 4)' + Chr( 10 ) + ;
              'CFUNCZ(11, 2, 441, 418, 402, 405, 410, 399, 40, 30, 20, 4, .F.)' + Chr( 10 ) + ;
              'CFUNCZ(21, 0, 2, 15, "Chart")' + Chr( 10 )
   CFUNCZ( 0 )
   CFUNCZ( 1, 4, 0 )
   CFUNCZ( 2, 4 )
   CFUNCZ( 11, 2, 441, 418, 402, 405, 410, 399, 40, 30, 20, 4, .F. )
   CFUNCZ( 21, 0, 2, 15, "Chart" )
   Check( "chart snapshot written", SX_SNAPSHOT( "chart.png" ), .T. )
   IF RunBuiltIn( "chart snapshot", cScript + 'SX_SNAPSHOT("chart-builtin.png")' + Chr( 10 ), "--adapter ega", @cOut )
      Check( "chart snapshot as in the built-in runtime", hb_MemoRead( "chart.png" ) == hb_MemoRead( "chart-builtin.png" ), .T. )
   ENDIF
   Check( "chart snapshot differs from the text one", hb_MemoRead( "chart.png" ) == hb_MemoRead( "text.png" ), .F. )
   CFUNCZ( 3 )

   /* Errors: subsystem SURVEYX, and nothing changed. */
   oError := ErrorOf( {|| SX_SNAPSHOT( "no-such-dir/x.png" ) } )
   Check( "unwritable snapshot: create error", iif( oError == NIL, "none", oError:subSystem + "/" + hb_ntos( oError:subCode ) + "/" + hb_ntos( oError:genCode ) ), "SURVEYX/5/" + hb_ntos( EG_CREATE ) )
   Check( "unwritable snapshot: no file", File( "no-such-dir/x.png" ), .F. )
   Check( "no file name", iif( ( oError := ErrorOf( {|| SX_SNAPSHOT() } ) ) == NIL, "none", oError:subSystem + "/" + hb_ntos( oError:genCode ) ), "SURVEYX/" + hb_ntos( EG_ARG ) )

   oError := ErrorOf( {|| SX_MACHINE( "cga", "mono" ) } )
   Check( "adapter that cannot drive the monitor", iif( oError == NIL, "none", oError:subSystem + "/" + hb_ntos( oError:subCode ) ), "SURVEYX/2" )
   Check( "its message", iif( oError == NIL, "", oError:description ), "the cga adapter cannot drive the mono monitor" )
   oError := ErrorOf( {|| SX_MACHINE( "tandy" ) } )
   Check( "unknown adapter", iif( oError == NIL, "", oError:description ), 'unknown adapter "tandy" (adapters: vga, ega, cga, mcga, hercules, mda)' )
   oError := ErrorOf( {|| SX_MACHINE( "vga", "analog", 6 ) } )
   Check( "graphics mode to start in", iif( oError == NIL, "", oError:operation ), "SX_MACHINE" )
   Check( "the old machine stays", CFUNCZ( 0 ), 16 )
   CFUNCZ( 3 )

   /* An error handler that returns lets the function give its default. */
   ErrorBlock( {|| .F. } )
   Check( "handler returning: .F.", SX_MACHINE( "tandy" ), .F. )

   CheckDone()
   RETURN
