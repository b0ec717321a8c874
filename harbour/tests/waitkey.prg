/* CHART_WAIT_KEY (CFUNCZ( 41 )) on Harbour's key buffer: it returns once a
 * key waits and leaves that key for the application's INKEY(); while it
 * waits Harbour's idle tasks run, and a BREAK or QUIT from one of them ends
 * the wait.
 */

#include "inkey.ch"

PROCEDURE Main()
   LOCAL nIdle, hIdle, xBreak

   SetMode( 25, 80 )

   KEYBOARD "x"
   CFUNCZ( 41 )
   Check( "key left waiting", NextKey(), Asc( "x" ) )
   Check( "INKEY() reads the key", Inkey(), Asc( "x" ) )
   Check( "buffer empty after it", Inkey(), 0 )

   KEYBOARD "ab"
   CFUNCZ( 41 )
   Check( "keys typed ahead stay in order", Chr( Inkey() ) + Chr( Inkey() ), "ab" )

   /* A key that arrives while CHART_WAIT_KEY waits: the idle task puts it
    * in on its third call. */
   nIdle := 0
   hIdle := hb_idleAdd( {|| iif( ++nIdle == 3, hb_keyPut( K_ENTER ), NIL ) } )
   CFUNCZ( 41 )
   hb_idleDel( hIdle )
   Check( "wait ends with the key from the idle task", Inkey(), K_ENTER )
   Check( "idle tasks ran while waiting", nIdle >= 3, .T. )

   /* An idle task may call the module itself while the wait goes on. */
   nIdle := 0
   hIdle := hb_idleAdd( {|| iif( ++nIdle == 2, ( CFUNCZ( 21, 5, 0, 7, "from idle" ), hb_keyPut( K_ESC ) ), NIL ) } )
   CFUNCZ( 41 )
   hb_idleDel( hIdle )
   Check( "routine called from an idle task", ScreenText( 5, 0, 9 ), "from idle" )
   Check( "wait ends after it", Inkey(), K_ESC )

   /* The machine cannot change under a chart command that waits. */
   nIdle := 0
   hIdle := hb_idleAdd( {|| iif( ++nIdle == 2, ( xBreak := ErrorOf( {|| SX_MACHINE( "ega" ) } ), hb_keyPut( K_ESC ) ), NIL ) } )
   CFUNCZ( 41 )
   hb_idleDel( hIdle )
   Inkey()
   Check( "machine change while waiting: SURVEYX/3", iif( xBreak == NIL, "none", xBreak:subSystem + "/" + hb_ntos( xBreak:subCode ) ), "SURVEYX/3" )
   Check( "machine change while waiting: the VGA stays", CFUNCZ( 0 ), 18 )
   CFUNCZ( 3 )

   /* BREAK from an idle task ends the wait; the application recovers. */
   hIdle := hb_idleAdd( {|| Break( "stop" ) } )
   BEGIN SEQUENCE
      CFUNCZ( 41 )
      xBreak := "not broken"
   RECOVER USING xBreak
   END SEQUENCE
   hb_idleDel( hIdle )
   Check( "BREAK ends the wait", xBreak, "stop" )
   KEYBOARD "k"
   CFUNCZ( 41 )
   Check( "the next wait ends as before", Inkey(), Asc( "k" ) )

   CheckDone()

   /* QUIT from an idle task ends the wait and the program: the line after
    * the wait is never reached. */
   hb_idleAdd( {|| OutStd( "ok QUIT ends the wait" + hb_eol() ), __Quit() } )
   CFUNCZ( 41 )
   OutStd( "FAIL QUIT ends the wait: the program went on" + hb_eol() )
   ErrorLevel( 1 )
   RETURN
