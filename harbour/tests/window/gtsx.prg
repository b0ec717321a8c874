/* The GTSX window tests' program (tests/harbour_gtsx_test.cpp): one case a
 * run, named by the first argument. What the test needs to see goes to
 * standard output with OutStd(), since the screen is the window. */

#include "inkey.ch"
#include "box.ch"
#include "hbgtinfo.ch"

PROCEDURE Main( cCase, cArg )
   LOCAL n, c, nKeys, GetList := {}
   IF ( cCase == "text" .OR. cCase == "chart" ) .AND. HB_ISSTRING( cArg )
      SX_MACHINE( cArg )
   ENDIF
   SWITCH cCase
   CASE "text"
      /* The 16 colours on a dark and a light background, box-drawing
       * frames, the cursor in its normal shape. */
      FOR n := 1 TO 16
         c := { "N", "B", "G", "BG", "R", "RB", "GR", "W" }[ ( n - 1 ) % 8 + 1 ] + iif( n > 8, "+", "" )
         @ n, 2 SAY PadR( "colour " + c, 10 ) COLOR c + "/" + iif( n % 2 == 0, "W", "B" )
         @ n, 12 SAY PadR( "on black", 9 ) COLOR c + "/N"
      NEXT
      DispBox( 2, 20, 10, 50, B_DOUBLE_SINGLE, "W+/B" )
      DispBox( 12, 20, 20, 50, B_SINGLE, "GR+/R" )
      @ 5, 24 SAY "Survey " + Chr( 176 ) + Chr( 177 ) + Chr( 178 ) + Chr( 219 ) COLOR "W+/B"
      @ 24, 0 SAY "last row"
      SetPos( 15, 30 )
      EXIT
   CASE "chart"
      DrawChart()
      EXIT
   CASE "rows"
      /* The sizes of VGA's text modes and a refused one. */
      Say( "43", SetMode( 43, 80 ), MaxRow() )
      SX_SNAPSHOT( "43.png" )
      Say( "50", SetMode( 50, 80 ), MaxRow() )
      SX_SNAPSHOT( "50.png" )
      Say( "30", SetMode( 30, 80 ), MaxRow() )
      Say( "25x40", SetMode( 25, 40 ), MaxRow(), MaxCol() )
      Say( "25", SetMode( 25, 80 ), MaxRow() )
      SX_SNAPSHOT( "25.png" )
      RETURN
   CASE "keys"
      nKeys := Val( cArg )
      OutStd( "ready" + hb_eol() )
      FOR n := 1 TO nKeys
         Say( "key", Inkey( 0 ) )
      NEXT
      RETURN
   CASE "get"
      c := Space( 10 )
      @ 5, 10 SAY "Name:" GET c
      OutStd( "ready" + hb_eol() )
      READ
      OutStd( "got [" + RTrim( c ) + "]" + hb_eol() )
      RETURN
   CASE "close"
      IF cArg == "keep"
         hb_gtInfo( HB_GTI_CLOSABLE, .F. )
      ENDIF
      OutStd( "ready" + hb_eol() )
      /* HB_K_CLOSE is one of Harbour's GT events, read with their mask. */
      Say( "key", Inkey( 0, INKEY_KEYBOARD + HB_INKEY_GTEVENT ) )
      RETURN
   CASE "chartwindow"
      /* Run with //GTNUL: the chart in a window of its own. */
      Say( "on", SX_WINDOW( .T. ), "in", hb_gtVersion() )
      DrawChart()
      SX_SNAPSHOT( "s.png" )
      Say( "waiting", SX_WINDOW() )
      CFUNCZ( 41 )
      Say( "key", Inkey() )
      CFUNCZ( 3 )
      Say( "off", SX_WINDOW( .F. ) )
      RETURN
   CASE "wait"
      /* A 5-second wait with no key: how much processor time it takes. */
      OutStd( "ready" + hb_eol() )
      n := hb_SecondsCPU( 3 )
      Say( "key", Inkey( 5 ) )
      Say( "processor seconds", hb_SecondsCPU( 3 ) - n )
      RETURN
   ENDSWITCH
   /* The window's picture at the wait is what SX_SNAPSHOT writes. */
   SX_SNAPSHOT( "s.png" )
   Say( "waiting", hb_gtInfo( HB_GTI_WINTITLE ) )
   Say( "key", Inkey( 0 ) )
   RETURN

STATIC PROCEDURE DrawChart()
   CFUNCZ( 0 )
   CFUNCZ( 1, 5, 0 )
   CFUNCZ( 2, 5 )
   CFUNCZ( 21, 0, 2, 15, "A chart on the emulated VGA" )
   CFUNCZ( 11, 1, 300, 350, 400, 250, 300, 450, 10, 10, 10, 10, .T. )
   RETURN

/* One line on standard output: the values apart by one blank. */
STATIC PROCEDURE Say( ... )
   LOCAL cLine := "", xValue
   FOR EACH xValue IN hb_AParams()
      cLine += iif( xValue:__enumIndex() > 1, " ", "" ) + iif( HB_ISNUMERIC( xValue ), hb_ntos( xValue ), hb_CStr( xValue ) )
   NEXT
   OutStd( cLine + hb_eol() )
   RETURN

EXIT PROCEDURE Leaving()
   OutStd( "exit procedure" + hb_eol() )
   RETURN
