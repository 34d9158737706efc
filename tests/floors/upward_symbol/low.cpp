// The low floor calls what only the high floor defines; the link order
// would let it through. strlen comes from the C library and is fine.
#include <cstring>

int highAnswer();

int lowAnswer(const char* text) {
  return highAnswer() + static_cast<int>(std::strlen(text));
}
