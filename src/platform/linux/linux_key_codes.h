#pragma once

// The key table lives on a floor of its own, below the windows and the platform alike.
#include "keys/key_table.h"
