// The values that go with a flag of 2 in a change record: no expiration (an all-zero
// date), unlimited credit, unlimited connections (0) and unlimited grace logins (255).
// The template command sets them with the flag, and every write to an account takes
// them from the flag, so a stale value left in the record never reaches an account.
#pragma once

#include "templrec.h"

namespace velm {

// Sets the value paired with every flag that is 2; other fields stay.
void setPairedValues(CHANGES& t);

// The record with its paired values set.
CHANGES withPairedValues(const CHANGES& t);

}  // namespace velm
