* Rewording with X_REWORD: the first " you " turns into " I ", every " me " into " myself ".
* Run: surveyx run examples/reword.prg
? X_REWORD("Would you tell me what you think of me ?")
? X_REWORD("Give me a call and let me know.")
* A blank between two words serves both: 7 bytes become 15.
? "[" + X_REWORD(" me me ") + "]", LEN(X_REWORD(" me me "))
* Only words with a blank on either side, written in small letters, change.
? X_REWORD("Me, me. You and me")
