/* X_SCREEN through Harbour: its image goes onto Harbour's screen with
 * RESTSCREEN() and comes back from SAVESCREEN() byte for byte; its results
 * are those of the built-in runtime.
 */

PROCEDURE Main()
   LOCAL cPacked, cImage, nRow, cFrame := Chr( 27 ), cTitle := "  Customer survey 1994" + Space( 16 )

   SetMode( 25, 80 )

   /* A 40 x 8 form: a double-line box with a title row and a separator,
    * the frame cyan on blue, the title yellow on blue, the rest white on
    * blue. Character plane first, then the attribute plane. */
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

   cImage := X_SCREEN( 8, 40, Len( cPacked ), cPacked )
   Check( "image size", Len( cImage ), 8 * 40 * 2 )
   Check( "top left corner", Left( cImage, 4 ), Chr( 201 ) + cFrame + Chr( 205 ) + cFrame )
   Check( "title cell", SubStr( cImage, 2 * 40 + 2 * 3 + 1, 2 ), "C" + Chr( 30 ) )
   RestScreen( 8, 20, 15, 59, cImage )
   Check( "SAVESCREEN gives back the image", SaveScreen( 8, 20, 15, 59 ), cImage )
   Check( "the form's title on the screen", ScreenText( 9, 23, 15 ), "Customer survey" )

   /* Results with zero bytes and of every run kind, against the built-in
    * runtime; two of them pinned down byte for byte as well. */
   Check( "two cells", X_SCREEN( 1, 2, 5, Hex( "02 41 42 FE 07" ) ), Hex( "41 07 42 07" ) )
   Check( "rows and columns either way", X_SCREEN( 2, 1, 5, Hex( "02 41 42 FE 07" ) ), Hex( "41 07 42 07" ) )
   Check( "character plane only: attributes zero", X_SCREEN( 1, 3, 2, Hex( "FD 41" ) ), Hex( "41 00 41 00 41 00" ) )
   CrossCheck( "unpacked images", { ;
      'X_SCREEN(8, 40, 0, "x")', ;
      'X_SCREEN(1, 3, 6, CHR(3) + "abc" + CHR(253) + "7")', ;
      'X_SCREEN(2, 64, 4, CHR(128) + "a" + CHR(128) + CHR(0))', ;
      'X_SCREEN(1, 2, 9, CHR(0) + "z" + CHR(254) + "b" + CHR(1) + "c" + CHR(1) + "d" + "e")', ;
      'X_SCREEN(1, 200, 128, CHR(127) + REPLICATE("q", 127))', ;
      'X_SCREEN(3, 3, 200, REPLICATE(CHR(255) + CHR(0), 100))', ;
      'X_SCREEN(1, 4, 20, CHR(2) + "ab")', ;
      'X_SCREEN(256, 257, 2, CHR(255) + "a")', ;
      'X_SCREEN(0, 5, 2, CHR(255) + "a")', ;
      'X_SCREEN(2, 2, 3)' } )

   CheckDone()
   RETURN
