/*
 * Turns decimal settings into doubles and back into text, and reads a typed share. One formatter
 * serves both the stored text and the numbers quoted in a problem message. Reading never changes
 * the file: a refused value stays there while the caller gets the default and the reason.
 */
#include "app/SettingsValues.h"

#include "platform/Cp932.h"
#include "platform/NumberText.h"
#include "platform/TIniFile.h"
#include "platform/TypedNumber.h"

TFloatSetting ReadFloatSetting(const TIniFile& settings, const Settings::TFloatKey& key)
{
    TFloatSetting setting{key.Default, {}};
    const std::string text = settings.ReadString(key.Section, key.Name, "");
    if (text.find_first_not_of(" \t") == std::string::npos)
        return setting;
    double value = 0;
    // InRange needs both of its comparisons to hold, so a NaN is refused like a number outside the
    // range.
    if (TryStrToFloat(text, value) && key.InRange(value)) {
        setting.Value = value;
        return setting;
    }
    setting.Problem = "設定ファイルの [" + std::string(key.Section) + "] " + key.Name + " の値「" +
                      Cp932ToUtf8(text) + "」は " + FloatSettingText(key.Least) + "〜" +
                      FloatSettingText(key.Most) + " の数ではありません。既定の " +
                      FloatSettingText(key.Default) + " を使います。";
    return setting;
}

void WriteFloatSetting(TIniFile& settings, const Settings::TFloatKey& key, double value)
{
    // Once 0.5 is stored, the default must be written too, or the next read would bring 0.5 back.
    if (value == key.Default && !settings.ValueExists(key.Section, key.Name))
        return;
    settings.WriteString(key.Section, key.Name, FloatSettingText(value));
}

std::string FloatSettingText(double value)
{
    // 15 significant digits read back the same for every value a player types; the rest
    // take 17.
    std::string text = Format("%.15g", value);
    double back = 0;
    // 0.1 + 0.2 prints as "0.3" with 15 digits, which reads back as another double, so it is
    // stored as "0.30000000000000004".
    if (!TryStrToFloat(text, back) || back != value)
        text = Format("%.17g", value);
    return text;
}

bool ReadTypedHeldShare(std::string_view utf8, double& share)
{
    double value = 0;
    if (!TryReadTypedFloat(utf8, value) || !(value >= 0 && value <= 1))
        return false;
    share = value == 0 ? 0 : value; // "-0" is cash play too
    return true;
}
