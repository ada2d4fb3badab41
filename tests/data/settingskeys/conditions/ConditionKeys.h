#pragma once
// The one name spelled below the schema, for the check's own test.
namespace ConditionKeys
{
inline constexpr const char* SizeSection = "size";
} // namespace ConditionKeys
