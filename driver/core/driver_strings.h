// The names of the driver's texts (IDS_...), generated from driver/strings.txt, the one
// source of the texts and their names.
#pragma once

#include "driver_strings_ids.h"
