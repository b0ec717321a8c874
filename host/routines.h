// The module's host-callable routines. Each takes its parameters from the
// bound host runtime (host.h) and hands back at most one result.
#pragma once

void CFUNCZ();
