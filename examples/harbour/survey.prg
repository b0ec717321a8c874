/* A small interactive survey program, as the application was used: a main
 * menu, an entry form for a respondent's answers to five questions, and the
 * result chart of the answers entered so far, drawn by the module on the
 * emulated VGA screen and printed on the dot-matrix printer.
 *
 * Build and run, from the project's root (after a CMake build in
 * build-harbour/ made with -DSURVEYX_HARBOUR=DIR):
 *    hbmk2 examples/harbour/survey.prg surveyx.hbc -gtsx
 *    ./survey
 * In the form: Enter goes from answer to answer and keeps the respondent
 * after the last one, F10 shows the chart, Esc leaves the form. On the
 * chart: P prints it (to survey.prn, SET PRINTER TO), any other key goes
 * back. Arguments, for batch runs (-gtnul) and the README's pictures:
 *    KEYS=text     typed ahead: characters, and {ENTER} {ESC} {TAB} {UP}
 *                  {DOWN} {F10} {SNAP} for keys that type none
 *    SNAP          {SNAP} writes the screen shown as menu.png, form.png or
 *                  chart.png
 *    PRINTER=file  where the print goes (default survey.prn)
 */

#include "inkey.ch"
#include "box.ch"
#include "setcurs.ch"

/* The key that writes a picture of the screen in a batch run. */
#define K_SNAP          K_F12

STATIC s_aRespondents := {}          /* { cName, aAnswers } each */
STATIC s_cScreen := "menu"           /* the screen shown, for its picture */
STATIC s_lSnap := .F.

PROCEDURE Main( ... )
   LOCAL cArg, nChoice := 1, cPrinter := "survey.prn"

   FOR EACH cArg IN hb_AParams()
      DO CASE
      CASE Upper( Left( cArg, 5 ) ) == "KEYS="
         SET TYPEAHEAD TO 500
         hb_keyPut( TypedKeys( SubStr( cArg, 6 ) ) )
      CASE Upper( cArg ) == "SNAP"
         s_lSnap := .T.
      CASE Upper( Left( cArg, 8 ) ) == "PRINTER="
         cPrinter := SubStr( cArg, 9 )
      ENDCASE
   NEXT

   SetMode( 25, 80 )
   SET SCOREBOARD OFF
   SET WRAP ON
   SET PRINTER TO ( cPrinter )
   SetKey( K_SNAP, {|| Snapshot() } )

   DO WHILE .T.
      s_cScreen := "menu"
      Backdrop( "Main menu" )
      DispBox( 7, 24, 16, 55, B_DOUBLE + " ", "W+/B" )
      @ 8, 26 SAY "Patient survey, spring 2024" COLOR "GR+/B"
      SetColor( "W+/B,N/W" )
      @ 10, 28 PROMPT " Enter answers          "
      @ 12, 28 PROMPT " Result chart           "
      @ 14, 28 PROMPT " Leave                  "
      @ 24, 0 SAY PadR( "  " + Chr( 24 ) + Chr( 25 ) + " choose   Enter select   Esc leave", 80 ) COLOR "N/W"
      MENU TO nChoice
      SetColor( "W/N" )
      DO CASE
      CASE nChoice == 1
         EntryForm()
      CASE nChoice == 2
         ShowChart( NIL )
      OTHERWISE
         EXIT
      ENDCASE
   ENDDO
   SET PRINTER TO
   SetColor( "W/N" )
   CLS
   RETURN

/* The screen behind every page: a title bar and a blue field. */
STATIC PROCEDURE Backdrop( cTitle )
   SetColor( "W/N" )
   CLS
   DispBox( 1, 0, 23, 79, Replicate( Chr( 177 ), 9 ), "B/N" )
   @ 0, 0 SAY PadR( "  St. Mary's Hospital " + Chr( 179 ) + " " + cTitle, 80 ) COLOR "N/W"
   RETURN

/* One respondent after another: five answers on the five-point scale. */
STATIC PROCEDURE EntryForm()
   LOCAL cName, aAnswers, n, GetList := {}, bF10
   LOCAL aQuestions := { "Nursing care", "Meals", "Your room", "Information", "Waiting time" }

   DO WHILE .T.
      s_cScreen := "form"
      cName := Space( 24 )
      aAnswers := { 0, 0, 0, 0, 0 }
      Backdrop( "Answers of respondent " + hb_ntos( Len( s_aRespondents ) + 1 ) )
      DispBox( 4, 12, 21, 67, B_DOUBLE + " ", "W+/B" )
      @ 4, 14 SAY " Respondent " COLOR "GR+/B"
      @ 8, 12 SAY Chr( 199 ) + Replicate( Chr( 196 ), 54 ) + Chr( 182 ) COLOR "W+/B"
      @ 9, 38 SAY "1 very poor ... 5 very good" COLOR "W/B"
      SetColor( "W+/B,N/W" )
      @ 6, 15 SAY PadR( "Name", 18 ) GET cName
      FOR n := 1 TO 5
         AnswerGet( GetList, aAnswers, n, aQuestions[ n ] )
      NEXT
      @ 24, 0 SAY PadR( "  Enter next   F10 chart of the answers so far   Esc back to the menu", 80 ) COLOR "N/W"
      bF10 := SetKey( K_F10, {|| FormChart( aAnswers ) } )
      READ
      SetKey( K_F10, bF10 )
      SetColor( "W/N" )
      IF LastKey() == K_ESC
         EXIT
      ENDIF
      AAdd( s_aRespondents, { AllTrim( cName ), AClone( aAnswers ) } )
   ENDDO
   RETURN

/* The GET of answer n, with an index of its own (a block made in the
 * loop above would see the loop's last value). */
STATIC PROCEDURE AnswerGet( GetList, aAnswers, n, cQuestion )
   LOCAL nAnswer := n
   @ 9 + nAnswer * 2, 15 SAY PadR( cQuestion, 18 ) GET aAnswers[ nAnswer ] PICTURE "9" ;
      VALID aAnswers[ nAnswer ] >= 1 .AND. aAnswers[ nAnswer ] <= 5
   RETURN

/* F10 in the form: the chart, then the form as it was. */
STATIC PROCEDURE FormChart( aAnswers )
   LOCAL cScreen := SaveScreen( 0, 0, MaxRow(), MaxCol() ), nRow := Row(), nCol := Col()
   LOCAL cColour := SetColor()
   ShowChart( aAnswers )
   RestScreen( 0, 0, MaxRow(), MaxCol(), cScreen )
   SetColor( cColour )
   SetPos( nRow, nCol )
   s_cScreen := "form"
   RETURN

/* The result chart in the VGA graphics mode until a key other than P. */
STATIC PROCEDURE ShowChart( aCurrent )
   LOCAL nKey, nResult
   s_cScreen := "chart"
   DrawChart( aCurrent )
   DO WHILE .T.
      CFUNCZ( 41 )                      /* CHART_WAIT_KEY: the key stays for INKEY() */
      nKey := Inkey()
      DO CASE
      CASE nKey == K_SNAP
         Snapshot()
      CASE Upper( hb_keyChar( nKey ) ) == "P"
         CFUNCZ( 21, 28, 2, 14, PadR( "Printing ...", 60 ) )
         /* CHART_PRINT to the printer: ESC/P, 240 dots per inch. */
         nResult := CFUNCZ( 31, 0, 2, " " )
         CFUNCZ( 21, 28, 2, 14, PadR( iif( nResult == 0, "Printed.", "Not printed: error " + hb_ntos( nResult ) ) + ;
            "  P: print again   any other key: back", 76 ) )
      OTHERWISE
         EXIT
      ENDCASE
   ENDDO
   CFUNCZ( 3 )                          /* CHART_CLOSE: back to the text mode */
   RETURN

/* Three series a question: the respondent in the form (when there is
 * one), the mean of the respondents kept so far, and last year's survey,
 * in hundredths of a scale point; last year's values are the benchmarks. */
STATIC PROCEDURE DrawChart( aCurrent )
   LOCAL aLastYear := { 380, 310, 350, 340, 270 }, aMean := { 0, 0, 0, 0, 0 }
   LOCAL aLabels := { "Care", "Food", "Room", "Info", "Wait" }, n, aR, nKept := Len( s_aRespondents )

   FOR EACH aR IN s_aRespondents
      FOR n := 1 TO 5
         aMean[ n ] += aR[ 2 ][ n ] * 100
      NEXT
   NEXT
   FOR n := 1 TO 5
      aMean[ n ] := iif( nKept > 0, Int( aMean[ n ] / nKept ), 0 )
   NEXT

   CFUNCZ( 0 )                                    /* CHART_OPEN */
   CFUNCZ( 21, 0, 2, 15, "How satisfied were you with your stay at St. Mary's Hospital?" )
   CFUNCZ( 21, 1, 2, 7, "Patient survey, spring 2024: mean answer per question" )
   CFUNCZ( 1, 5, 0 )                              /* CHART_FRAME */
   CFUNCZ( 2, 5 )                                 /* CHART_GRID */
   CFUNCZ( 25, 0, "Very good" )                   /* CHART_ROW_LABEL */
   CFUNCZ( 25, 2, "Good" )
   CFUNCZ( 25, 4, "Fair" )
   CFUNCZ( 25, 6, "Poor" )
   CFUNCZ( 25, 8, "Very poor" )
   FOR n := 1 TO 5
      CFUNCZ( 4, aLabels[ n ], n )                /* CHART_COLUMN_LABEL */
      CFUNCZ( 11, n, iif( aCurrent == NIL, 0, aCurrent[ n ] * 100 ), aMean[ n ], aLastYear[ n ], ;
         aLastYear[ n ], aLastYear[ n ], aLastYear[ n ], 40, 30, 20, 4, .F. )   /* CHART_BARS */
   NEXT
   CFUNCZ( 23, 3, 14 )                            /* CHART_FOR_BOX */
   CFUNCZ( 24, 1, 0, "This respondent", iif( aCurrent == NIL, "(none in the form)", "in the form" ), 15, 7 )
   CFUNCZ( 22, 7, 54, 1 )                         /* CHART_SWATCH */
   CFUNCZ( 24, 2, 0, "Respondents so far", "n = " + hb_ntos( nKept ), 15, 7 )
   CFUNCZ( 22, 9, 54, 2 )
   CFUNCZ( 24, 3, 0, "Last year", "n = 2,371 patients", 15, 7 )
   CFUNCZ( 22, 11, 54, 3 )
   CFUNCZ( 5, 17, 1, 21, 78, 7 )                  /* CHART_BOX */
   CFUNCZ( 21, 18, 3, 7, "Care: nursing care   Food: meals   Room: your room   Info: information" )
   CFUNCZ( 21, 19, 3, 7, "Wait: waiting time before admission" )
   CFUNCZ( 21, 20, 3, 7, "Cross and band: last year's answer.  Arrow: a clear change from it." )
   CFUNCZ( 21, 28, 2, 14, "P: print the chart   any other key: back" )
   RETURN

/* {SNAP}: the screen as shown, as s_cScreen + ".png". */
STATIC PROCEDURE Snapshot()
   IF s_lSnap
      SX_SNAPSHOT( s_cScreen + ".png" )
   ENDIF
   RETURN

/* The key codes of a KEYS= text. */
STATIC FUNCTION TypedKeys( cText )
   LOCAL aKeys := {}, nAt, cName, nPos
   LOCAL aNames := { { "ENTER", K_ENTER }, { "ESC", K_ESC }, { "TAB", K_TAB }, { "UP", K_UP }, ;
                     { "DOWN", K_DOWN }, { "F10", K_F10 }, { "SNAP", K_SNAP } }
   DO WHILE Len( cText ) > 0
      IF Left( cText, 1 ) == "{" .AND. ( nAt := At( "}", cText ) ) > 0
         cName := Upper( SubStr( cText, 2, nAt - 2 ) )
         IF ( nPos := AScan( aNames, {| a | a[ 1 ] == cName } ) ) > 0
            AAdd( aKeys, aNames[ nPos ][ 2 ] )
         ENDIF
         cText := SubStr( cText, nAt + 1 )
      ELSE
         AAdd( aKeys, Asc( cText ) )
         cText := SubStr( cText, 2 )
      ENDIF
   ENDDO
   RETURN aKeys
