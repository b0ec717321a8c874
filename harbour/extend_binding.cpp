#include "harbour/extend_binding.h"

#include <cstring>

#include "hbapi.h"
#include "hbapiitm.h"
#include "harbour/errors.h"
#include "host/values.h"

namespace harbour {

// hb_parni would convert a number with a fraction through a C cast, which is
// undefined past the range of a 64-bit integer; Harbour holds such numbers as
// doubles, whole numbers up to 64 bits as integers. Both give their low 16
// bits here, the double truncated toward zero first.
int16_t ExtendBinding::param_int(int16_t position) {
  // Position -1 would be Harbour's return item, not a parameter.
  if (position < 1) return 0;
  PHB_ITEM item = hb_param(position, HB_IT_NUMERIC);
  if (item == nullptr) return 0;
  if (hb_itemType(item) & HB_IT_DOUBLE) return host::numeric_to_int16(hb_itemGetND(item));
  const auto whole = static_cast<uint64_t>(hb_itemGetNInt(item));
  return static_cast<int16_t>(static_cast<uint16_t>(whole & 0xFFFFu));
}

// Harbour keeps a zero byte after every string's bytes, and the item stays
// on its parameter stack, unmoved by hb_xgrab, until the routine returns.
const char* ExtendBinding::param_text(int16_t position) {
  if (position < 1) return nullptr;
  return hb_parc(position);
}

// Harbour's strings may be longer than the 65,535 bytes of the module's
// host; a routine sees no more than that.
uint16_t ExtendBinding::param_text_length(int16_t position) {
  if (position < 1 || !HB_ISCHAR(position)) return 0;
  return host::text_length(hb_parclen(position));
}

int16_t ExtendBinding::param_flag(int16_t position) {
  if (position < 1 || !HB_ISLOG(position)) return 0;
  return hb_parl(position) ? 1 : 0;
}

void ExtendBinding::return_int(int16_t value) { hb_retni(value); }

void ExtendBinding::return_text(const char* text) {
  if (text == nullptr) {
    hb_retc_null();
    return;
  }
  hb_retc(text);
}

void ExtendBinding::return_bytes(const char* bytes, uint16_t length) {
  if (bytes == nullptr) {
    hb_retc_null();
    return;
  }
  hb_retclen(bytes, length);
}

// hb_xgrab ends the program with Harbour's own unrecoverable error when
// memory is exhausted, and refuses a request for 0 bytes with another one.
void* ExtendBinding::alloc(uint16_t size) {
  const HB_SIZE bytes = size == 0 ? 1 : size;
  void* block = hb_xgrab(bytes);
  std::memset(block, 0, bytes);
  return block;
}

void ExtendBinding::free(void* block, uint16_t) {
  if (block != nullptr) hb_xfree(block);
}

void ExtendBinding::fatal(const char* message) { end_program(message); }

}  // namespace harbour
