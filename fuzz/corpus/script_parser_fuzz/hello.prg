* A first look at the module: waits for a key you typed ahead, then reads it.
* Run: surveyx run examples/hello.prg
KEYBOARD "x"
CFUNCZ(41)            // CHART_WAIT_KEY: returns at once, the key stays waiting
? "key waiting:", INKEY()
