#pragma once
// Reaches up into the library: the layer check must refuse it.
#include "library/TPFile.h"
