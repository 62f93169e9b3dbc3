#include "crand.h"

#include <ctime>

namespace velm {

void CRand::seedWithTime() { seed(static_cast<uint32_t>(std::time(nullptr))); }

}  // namespace velm
