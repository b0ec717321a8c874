#include "harbour/errors.h"

#include <cstdlib>
#include <exception>

#include "hbapi.h"
#include "hbapierr.h"
#include "hbapiitm.h"

namespace harbour {

void end_program(const char* message) {
  // The message goes in as a parameter of the format, never as the format.
  hb_errInternal(9000, "surveyx: %s", message != nullptr ? message : "unrecoverable error", nullptr);
  std::abort();  // hb_errInternal ends the program; its header does not say so to C++
}

void run_guarded(void (*fn)()) {
  try {
    fn();
  } catch (const std::exception& e) {
    end_program(e.what());
  }
}

void raise_error(int gen_code, int sub_code, const char* description) {
  // The operation is the name of the Harbour function called, its
  // arguments those it was called with.
  PHB_ITEM error = hb_errRT_New(ES_ERROR, "SURVEYX", static_cast<HB_ERRCODE>(gen_code),
                                static_cast<HB_ERRCODE>(sub_code), description, HB_ERR_FUNCNAME, 0, EF_CANDEFAULT);
  PHB_ITEM args = hb_arrayBaseParams();
  hb_errPutArgsArray(error, args);
  hb_itemRelease(args);
  hb_errLaunch(error);
  hb_errRelease(error);
}

}  // namespace harbour
