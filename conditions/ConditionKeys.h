#pragma once
// The settings file's names that the condition store (ConditionStore.h) and the hall rules
// (HallRules.h) read and write. Every other key is the settings schema's (app/SettingsSchema.h),
// which these layers cannot include, so these few are spelled here, below it, and the schema
// re-exports each with its type and default: still one place per name. The check
// cmake/CheckSettingsKeys.cmake (the test settings.keysSpelledOnce) refuses a key spelled
// anywhere else.
namespace ConditionKeys
{
inline constexpr const char* SetsSection = "cond";       // one key per condition set
inline constexpr const char* SizeSection = "size";       // the main window's section
inline constexpr const char* CurrentSetKey = "CondName"; // in SizeSection
inline constexpr const char* RatesSection = "rates";
inline constexpr const char* RatesKey = "colRates";
inline constexpr const char* HallSection = "hall"; // one key per condition set: its hall rules
} // namespace ConditionKeys
