/* A report of plain text, no printer command in it, from a program whose
 * printer is a page printer (SX_PRINTER's language "pcl"), for
 * tests/harbour_print_test.cpp. The language is set after the program's
 * default printer has opened, as a program sets it at any time.
 */

PROCEDURE Main()
   SX_PRINTER( , , "pcl" )
   SET PRINTER ON
   SET CONSOLE OFF
   ? "A report of plain text"
   EJECT
   RETURN
