/* X_REWORD through Harbour: the results of the built-in runtime, and a few
 * pinned down as they must read.
 */

PROCEDURE Main( cMode )
   LOCAL cOut := "", cErr := "", nStatus

   IF hb_defaultValue( cMode, "" ) == "overflow"
      /* 70,001 bytes: past the host's string limit. */
      X_REWORD( Replicate( " me", 10000 ) + " " )
      OutStd( "went on" + hb_eol() )
      RETURN
   ENDIF

   Check( "first you, every me", X_REWORD( "Would you tell me what you think of me ?" ), ;
      "Would I tell myself what you think of myself ?" )
   Check( "a shared blank", X_REWORD( " me me " ), " myself myself " )
   Check( "nothing to reword", X_REWORD( "Me, me. You and me" ), "Me, me. You and me" )
   Check( "a long text", Len( X_REWORD( Replicate( " me", 9000 ) + " " ) ), 9000 * 7 + 1 )
   /* A result past 65,535 bytes ends the program with Harbour's own
    * unrecoverable error. */
   nStatus := hb_processRun( hb_ProgName() + " overflow", , @cOut, @cErr )
   Check( "overflow ends the program", nStatus != 0 .AND. !( "went on" $ cOut ), .T. )
   Check( "overflow names the error", "Unrecoverable error 9000: surveyx: string overflow" $ cErr, .T. )
   CrossCheck( "reworded texts", { ;
      'X_REWORD("Give me a call and let me know.")', ;
      'X_REWORD(" you  you ")', ;
      'X_REWORD(" me me ")', ;
      'X_REWORD("")', ;
      'X_REWORD(" you me ")', ;
      'X_REWORD(REPLICATE(" me", 200) + " ")', ;
      'X_REWORD(12)', ;
      'X_REWORD()' } )
   CheckDone()
   RETURN
