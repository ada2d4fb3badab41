#pragma once
// A schema of one key, for the check's own test.
#include "conditions/ConditionKeys.h"

inline constexpr IntKey FontSize{ConditionKeys::SizeSection, "FontSize", 10};
