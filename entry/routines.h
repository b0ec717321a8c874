// The module's host-callable routines. Each takes its parameters from the
// bound host runtime (host.h) and hands back at most one result.
#pragma once

void CFUNCZ();    // the chart command entry (entry/cfuncz.h)
void X_SCREEN();  // screen image unpacking (text/x_screen.h)
void X_REWORD();  // text rewording (text/x_reword.h)
