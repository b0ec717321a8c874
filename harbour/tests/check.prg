/* Checks for the Harbour test programs: each check prints one line,
 * "ok <name>" or "FAIL <name>: ...", on standard output; CheckDone() sets
 * the exit status to 1 when any check failed.
 */

STATIC s_nFailed := 0

/* Passes when xGot equals xWant exactly (type and value; strings byte for
 * byte). */
PROCEDURE Check( cName, xGot, xWant )
   IF ValType( xGot ) == ValType( xWant ) .AND. xGot == xWant
      OutStd( "ok " + cName + hb_eol() )
   ELSE
      s_nFailed++
      OutStd( "FAIL " + cName + ": got " + Shown( xGot ) + ", want " + Shown( xWant ) + hb_eol() )
   ENDIF
   RETURN

PROCEDURE CheckDone()
   IF s_nFailed > 0
      OutStd( hb_ntos( s_nFailed ) + " check(s) failed" + hb_eol() )
      ErrorLevel( 1 )
   ENDIF
   RETURN

/* A value as a person reads it: strings in hex (the first 48 bytes) when
 * they hold anything but printable ASCII. */
FUNCTION Shown( x )
   LOCAL cType := ValType( x ), n
   DO CASE
   CASE cType == "C"
      FOR n := 1 TO Len( x )
         IF Asc( SubStr( x, n, 1 ) ) < 32 .OR. Asc( SubStr( x, n, 1 ) ) > 126
            RETURN "C[" + hb_ntos( Len( x ) ) + "] " + hb_StrToHex( Left( x, 48 ), " " ) + iif( Len( x ) > 48, " ...", "" )
         ENDIF
      NEXT
      RETURN '"' + x + '"'
   CASE cType == "N"
      RETURN hb_ntos( x )
   CASE cType == "L"
      RETURN iif( x, ".T.", ".F." )
   ENDCASE
   RETURN cType

/* Bytes from hex digits, blanks ignored: Hex( "41 07" ) == "A" + Chr( 7 ). */
FUNCTION Hex( cDigits )
   RETURN hb_HexToStr( StrTran( cDigits, " ", "" ) )

/* The characters of screen row nRow from column nCol on, nLen of them, read
 * back with SaveScreen() (every other byte of its character-attribute
 * pairs). */
FUNCTION ScreenText( nRow, nCol, nLen )
   LOCAL cCells := SaveScreen( nRow, nCol, nRow, nCol + nLen - 1 ), cText := "", n
   FOR n := 1 TO Len( cCells ) STEP 2
      cText += SubStr( cCells, n, 1 )
   NEXT
   RETURN cText

FUNCTION ScreenAttr( nRow, nCol )
   RETURN Asc( SubStr( SaveScreen( nRow, nCol, nRow, nCol ), 2, 1 ) )

/* Passes when the expressions, each evaluated here, give what the same
 * expressions give in a script run by the built-in runtime on a fresh
 * machine with the options cRunOptions: one "? expr" line each, compared as
 * the whole output stream. The expressions may use what both languages
 * have: calls, strings, numbers, CHR(), SPACE(), REPLICATE(), +. */
PROCEDURE CrossCheck( cName, aExprs, cRunOptions )
   LOCAL cScript := "", cWant := "", cGot, cExpr

   FOR EACH cExpr IN aExprs
      cScript += "? " + cExpr + Chr( 10 )
      cWant += Printed( &cExpr ) + Chr( 10 )
   NEXT
   IF RunBuiltIn( cName, cScript, cRunOptions, @cGot )
      Check( cName + " as in the built-in runtime", cGot, cWant )
   ENDIF
   RETURN

/* Runs cScript with `surveyx run` (the binary the environment variable
 * SURVEYX_BINARY names) in the current directory; gives .T. and its
 * standard output in cOut when it ran to its end, else fails the check
 * cName and gives .F. */
FUNCTION RunBuiltIn( cName, cScript, cRunOptions, cOut )
   LOCAL cBinary := GetEnv( "SURVEYX_BINARY" ), cErr := "", nStatus, cFile := "builtin.prg"

   cOut := ""
   IF Empty( cBinary )
      Check( cName + ": no SURVEYX_BINARY to compare with", .F., .T. )
      RETURN .F.
   ENDIF
   hb_MemoWrit( cFile, cScript )
   nStatus := hb_processRun( '"' + cBinary + '" run ' + cFile + " " + hb_defaultValue( cRunOptions, "" ), , @cOut, @cErr )
   IF nStatus != 0
      Check( cName + ": surveyx run failed: " + cErr, nStatus, 0 )
      RETURN .F.
   ENDIF
   RETURN .T.

/* A value as the script language's ? prints it. */
STATIC FUNCTION Printed( x )
   SWITCH ValType( x )
   CASE "C" ; RETURN x
   CASE "N" ; RETURN hb_ntos( x )
   CASE "L" ; RETURN iif( x, ".T.", ".F." )
   ENDSWITCH
   RETURN "NIL"

/* The error a block raises, or NIL when it raises none. */
FUNCTION ErrorOf( bBlock )
   LOCAL oError, bSaved := ErrorBlock( {| e | Break( e ) } )
   BEGIN SEQUENCE
      Eval( bBlock )
   RECOVER USING oError
   END SEQUENCE
   ErrorBlock( bSaved )
   RETURN oError
