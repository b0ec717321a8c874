x := 1
FOR i := 1 TO 3 STEP 2
? i, "a" + CHR(65)
NEXT
KEYBOARD "ab"
CFUNCZ(5, , 3)
