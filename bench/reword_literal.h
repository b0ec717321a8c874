// The rewording exactly as its algorithm is written down: every
// replacement takes a new block from the host, copies the whole text into
// it, gives the previous block back, and searches again from the beginning
// of the new text. Quadratic in the number of replacements; the benchmarks
// measure X_REWORD against it.
#pragma once

// A host-callable routine with the parameters and result of X_REWORD.
void X_REWORD_LITERAL();
