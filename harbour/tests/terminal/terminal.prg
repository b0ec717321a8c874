/* The terminal tests' program (tests/harbour_terminal_test.cpp), run in
 * xterm with no display: one case a run, named by the first argument. What
 * the test needs to see goes to the file log.txt, since standard output is
 * the terminal. */

#include "inkey.ch"
#include "box.ch"

PROCEDURE Main( cCase, cArg )
   LOCAL n, cScreen
   SWITCH cCase
   CASE "screens"
      /* The text screen, the chart, the text screen again, a key each. */
      SetMode( 25, 80 )
      CLS
      DispBox( 2, 1, 6, 40, B_DOUBLE, "W+/B" )
      @ 4, 3 SAY "Before the chart " + Chr( 176 ) + Chr( 219 ) COLOR "GR+/B"
      Record( "version", hb_gtVersion(), hb_gtVersion( 1 ) )
      Record( "key", Inkey( 0 ) )
      /* Setting a mode clears the screen; the screen before comes back. */
      cScreen := SaveScreen( 0, 0, MaxRow(), MaxCol() )
      DrawChart()
      SX_SNAPSHOT( "chart.png" )
      Record( "chart" )
      CFUNCZ( 41 )
      Record( "key", Inkey() )
      CFUNCZ( 3 )
      RestScreen( 0, 0, MaxRow(), MaxCol(), cScreen )
      @ 10, 5 SAY "After the chart"
      Record( "text again" )
      Record( "key", Inkey( 0 ) )
      EXIT
   CASE "keys"
      CLS
      @ 0, 0 SAY "ready"
      FOR n := 1 TO Val( cArg )
         Record( "key", Inkey( 0 ) )
      NEXT
      EXIT
   CASE "sxwindow"
      /* Run with //GTTRM: SX_WINDOW( .T. ) shows the chart in the terminal. */
      CLS
      @ 1, 1 SAY "Harbour's own terminal driver"
      Record( "on", SX_WINDOW( .T. ), "in", hb_gtVersion() )
      Record( "key", Inkey( 0 ) )
      cScreen := SaveScreen( 0, 0, MaxRow(), MaxCol() )
      DrawChart()
      SX_SNAPSHOT( "chart.png" )
      Record( "chart" )
      CFUNCZ( 41 )
      Record( "key", Inkey() )
      CFUNCZ( 3 )
      RestScreen( 0, 0, MaxRow(), MaxCol(), cScreen )
      @ 12, 5 SAY "After the chart"
      Record( "text again" )
      Record( "key", Inkey( 0 ) )
      EXIT
   ENDSWITCH
   RETURN

STATIC PROCEDURE DrawChart()
   CFUNCZ( 0 )
   CFUNCZ( 1, 5, 0 )
   CFUNCZ( 2, 5 )
   CFUNCZ( 21, 0, 2, 15, "A chart in the terminal" )
   CFUNCZ( 11, 1, 300, 350, 400, 250, 300, 450, 10, 10, 10, 10, .T. )
   RETURN

/* One line in log.txt: the values apart by one blank. */
STATIC PROCEDURE Record( ... )
   LOCAL cLine := "", xValue
   FOR EACH xValue IN hb_AParams()
      cLine += iif( xValue:__enumIndex() > 1, " ", "" ) + iif( HB_ISNUMERIC( xValue ), hb_ntos( xValue ), hb_CStr( xValue ) )
   NEXT
   hb_MemoWrit( "log.txt", hb_MemoRead( "log.txt" ) + cLine + Chr( 10 ) )
   RETURN
