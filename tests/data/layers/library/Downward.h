#pragma once
// Uses a lower layer: allowed.
#include "conditions/Upward.h"
