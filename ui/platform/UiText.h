#pragma once
// Text at the edge between the CP932 core and Qt.
#include <QString>
#include <string>

#include "platform/Cp932.h"
#include "platform/NumberText.h"

// A text of the program's own, written in the source as UTF-8.
inline QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

inline QString Qs(const std::string& cp932)
{
    return QString::fromStdString(Cp932ToUtf8(cp932));
}

// False when the text holds a character CP932 cannot hold.
inline bool TryToCp932(const QString& text, std::string& out)
{
    return TryUtf8ToCp932(text.toStdString(), out);
}

// A wage in yen per hour as the windows write it: rounded, signed, "円" after it. A wage that
// rounds to nothing reads "+0円", never "-0円".
inline QString WageText(double yen)
{
    std::string text = Format("%+.0f円", yen);
    if (text == "-0円")
        text = "+0円";
    return QString::fromStdString(text);
}

// Throws EConvertError naming the character CP932 cannot hold.
inline std::string ToCp932(const QString& text)
{
    return Utf8ToCp932(text.toStdString());
}
