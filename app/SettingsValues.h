#pragma once
// The settings file's decimal keys (Settings::TFloatKey) read and written, and the held share
// the player chooses for the theory figures as typed into a dialog. Messages are UTF-8.
#include <string>
#include <string_view>

#include "app/SettingsSchema.h"

class TIniFile;

struct TFloatSetting {
    double Value = 0;
    // Why the stored text was not taken (Value is then the key's default); empty when the key
    // is missing or usable.
    std::string Problem;
};

// The key's value; a missing or empty key gives the default without a word.
TFloatSetting ReadFloatSetting(const TIniFile& settings, const Settings::TFloatKey& key);
// Writes `value` as FloatSettingText gives it. The default is written only over a key the
// file already has, so a file that never held the key stays byte for byte as it was.
void WriteFloatSetting(TIniFile& settings, const Settings::TFloatKey& key, double value);
// A decimal setting's text, the shortest that reads back the same: "0", "0.5", "0.625".
std::string FloatSettingText(double value);

// The held share as a player types it: a typed number (full-width digits allowed) from 0 to 1.
bool ReadTypedHeldShare(std::string_view utf8, double& share);
inline constexpr const char* HeldShareRefused = "持ち玉比率は 0 から 1 までの数で入力して下さい（0 "
                                                "は現金のみ、0.5 は半分を持ち玉で打ちます）。";
