/* The command table through Harbour's own parameter passing: the results
 * CFUNCZ hands back, the integer fetch's low 16 bits of whole numbers and
 * numbers with a fraction, and the text commands writing on Harbour's
 * screen in a text mode.
 */

PROCEDURE Main()
   LOCAL n, aMachine

   /* The emulated text modes have 25 rows; a Unix terminal's screen 24. */
   SetMode( 25, 80 )

   /* Sequences of commands from a fresh machine give what they give in the
    * built-in runtime. */
   FOR EACH aMachine IN { { "vga", "analog" }, { "ega", "enhanced" }, { "ega", "mono" }, { "cga", "colour" }, ;
                          { "mcga", "analog" }, { "hercules", "mono" } }
      SX_MACHINE( aMachine[ 1 ], aMachine[ 2 ] )
      KEYBOARD "x"
      CrossCheck( "results on " + aMachine[ 1 ] + " " + aMachine[ 2 ], { ;
         'CFUNCZ(0)', 'CFUNCZ(0)', 'CFUNCZ(3)', 'CFUNCZ()', 'CFUNCZ(61)', 'CFUNCZ(6)', 'CFUNCZ(-1)', ;
         'CFUNCZ(0.9, 5)', 'CFUNCZ(65536 * 3)', 'CFUNCZ(-65536)', 'CFUNCZ(2)', 'CFUNCZ(41 + 65536)', 'CFUNCZ(3)' }, ;
         "--adapter " + aMachine[ 1 ] + " --monitor " + aMachine[ 2 ] + " --keys x" )
      Inkey()
   NEXT

   /* Open on each machine hands back its chart mode. */
   SX_MACHINE()
   Check( "open vga", CFUNCZ( 0 ), 18 )
   Check( "open with no parameters", ( CFUNCZ( 3 ), CFUNCZ() ), 18 )
   SX_MACHINE( "ega" )
   Check( "open ega", CFUNCZ( 0 ), 16 )
   SX_MACHINE( "EGA", "Mono" )
   Check( "open ega mono", CFUNCZ( 0 ), 15 )
   SX_MACHINE( "cga" )
   Check( "open cga", CFUNCZ( 0 ), 6 )
   SX_MACHINE( "mcga" )
   Check( "open mcga", CFUNCZ( 0 ), 17 )
   SX_MACHINE( "hercules" )
   Check( "open hercules", CFUNCZ( 0 ), 8 )
   SX_MACHINE( "vga", "analog", 2 )
   Check( "open vga from mode 2", CFUNCZ( 0 ), 17 )
   /* A second open with the chart mode set falls back to the 2-colour mode. */
   SX_MACHINE()
   CFUNCZ( 0 )
   Check( "second open", CFUNCZ( 0 ), 17 )
   CFUNCZ( 3 )

   /* Codes without a handler, and the commands without a result, hand
    * nothing back: Harbour sees NIL. */
   FOR EACH n IN { 6, 10, 12, 20, 26, 30, 62, -1, 3, 61, 51 }
      Check( "code " + hb_ntos( n ) + " hands back nothing", CFUNCZ( n ), NIL )
   NEXT

   /* Parameter 1 is its low 16 bits, a fraction truncated toward zero. */
   Check( "code 0.9 opens", CFUNCZ( 0.9 ), 17 )
   Check( "code -0.9 opens", CFUNCZ( -0.9 ), 17 )
   Check( "code 65536 opens", CFUNCZ( 65536 ), 17 )
   Check( "code -65536 opens", CFUNCZ( -65536 ), 17 )
   Check( "code 65536 * 65536 * 7 opens", CFUNCZ( 65536 * 65536 * 7 ), 17 )
   Check( "code 2^53 as a double opens", CFUNCZ( 2 ^ 53 ), 17 )
   Check( "code 10 ^ 300 opens", CFUNCZ( 10 ^ 300 ), 17 )
   /* Past the range of a 64-bit integer a C conversion would give 0 and
    * open; the low 16 bits of 2^63 + 2048 are 2048, a code with no handler. */
   Check( "code 2^63 + 2048 does nothing", CFUNCZ( 2 ^ 63 + 2048 ), NIL )
   Check( "code -(2^64 + 4096) does nothing", CFUNCZ( -( 2 ^ 64 + 4096 ) ), NIL )
   Check( "code 65536 + 0.5 opens", CFUNCZ( 65536.5 ), 17 )
   Check( "code -1.5 does nothing", CFUNCZ( -1.5 ), NIL )
   Check( "code 65535 does nothing", CFUNCZ( 65535 ), NIL )
   Check( "code text does nothing but open", CFUNCZ( "31" ), 17 )
   Check( "code .T. opens", CFUNCZ( .T. ), 17 )
   CFUNCZ( 3 )

   /* In a text mode the text commands write on Harbour's screen, among the
    * application's own output, in the text colour's attribute. */
   SX_MACHINE()
   CFUNCZ( 0 )    /* from colour text mode 3: text keeps its own colour */
   CFUNCZ( 3 )
   CLS
   @ 2, 0 SAY "application"
   CFUNCZ( 21, 2, 12, 14, "chart text" )
   Check( "text beside the application's", ScreenText( 2, 0, 22 ), "application chart text" )
   Check( "text attribute", ScreenAttr( 2, 12 ), 14 )
   Check( "application's attribute kept", ScreenAttr( 2, 0 ), 7 )
   CFUNCZ( 21, 3, 0, 12, Chr( 201 ) + Chr( 205 ) + Chr( 187 ) )
   Check( "line drawing characters", ScreenText( 3, 0, 3 ), Chr( 201 ) + Chr( 205 ) + Chr( 187 ) )
   CFUNCZ( 21, 4, 78, 7, "wrap" )
   Check( "text wraps to the next row", ScreenText( 4, 78, 2 ) + ScreenText( 5, 0, 2 ), "wrap" )
   Check( "Harbour's cursor stays", hb_ntos( Row() ) + "," + hb_ntos( Col() ), "2,11" )
   CFUNCZ( 21, 6, 0, 7 )
   Check( "missing text writes nothing", ScreenText( 6, 0, 1 ), " " )

   /* Clear blanks Harbour's screen too. */
   CFUNCZ( 51 )
   Check( "clear blanks the screen", ScreenText( 2, 0, 22 ), Space( 22 ) )

   /* Past the last row the text scrolls Harbour's screen up. */
   @ 1, 0 SAY "top"
   CFUNCZ( 21, 24, 0, 7, "last row" + Chr( 10 ) + "below" )
   Check( "scrolled up: last row", ScreenText( 23, 0, 8 ), "last row" )
   Check( "scrolled up: below", ScreenText( 24, 0, 5 ), "below" )
   Check( "scrolled up: top", ScreenText( 0, 0, 3 ), "top" )

   /* In a chart mode the text goes to the emulated screen, not Harbour's. */
   CLS
   CFUNCZ( 0 )
   CFUNCZ( 21, 2, 0, 7, "on the chart" )
   Check( "chart mode text stays off Harbour's screen", ScreenText( 2, 0, 12 ), Space( 12 ) )
   CFUNCZ( 3 )

   CheckDone()
   RETURN
