#define _CRT_RAND_S  // rand_s, the Windows run-time's access to the system's random source
#include "crand.h"

#include <cstdlib>

#ifndef _WIN32
#include <sys/random.h>
#endif

namespace velm {

bool CRand::seedFromSystem() {
  uint32_t value = 0;
#ifdef _WIN32
  unsigned int drawn = 0;
  if (rand_s(&drawn) != 0) return false;
  value = drawn;
#else
  if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) return false;
#endif
  seed(value);
  return true;
}

}  // namespace velm
