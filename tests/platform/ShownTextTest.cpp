// Text from files shown in messages: controls escaped in both codes, long texts cut on a
// character with the cut said.
#include <gtest/gtest.h>

#include <string>

#include "platform/Cp932.h"
#include "platform/ShownText.h"

TEST(ShownText, EscapesWhatWouldMoveTheTerminalOrTheLines)
{
    struct Case {
        const char* Label;
        std::string Text;
        std::string Shown;
    };
    const Case cases[] = {
        {"plain", "状態A", "状態A"},
        {"clear screen", "\x1b[2J名前", "\\x1b[2J名前"},
        {"line ends and tab", "a\nb\r\tc", "a\\nb\\r\\tc"},
        {"NUL and DEL", std::string("x\0y\x7f", 4), "x\\x00y\\x7f"},
        {"C1 control CSI",
         "a\xc2\x9b"
         "2Jb",
         "a\\u009b2Jb"},
        {"direction override",
         "ab\xe2\x80\xae"
         "cd",
         "ab\\u202ecd"},
        {"invalid bytes", "a\xff\xc3(b", "a\\xff\\xc3(b"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"backslash kept", "a\\nb", "a\\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(ShownText(c.Text, TextCode::Utf8), c.Shown);
    }
    // CP932: a trail byte is never taken for a control, and the controls are found.
    const std::string cp932 = Sj("表") + "\x1b[31m" + Sj("ソ");
    EXPECT_EQ(ShownText(cp932, TextCode::Cp932), Sj("表") + "\\x1b[31m" + Sj("ソ"));
}

TEST(ShownText, CutsALongTextOnACharacterAndSaysSo)
{
    EXPECT_EQ(ShownText("abcdef", TextCode::Utf8, 6), "abcdef");
    EXPECT_EQ(ShownText("abcdefg", TextCode::Utf8, 6), "abcdef…（ほか1文字）");
    EXPECT_EQ(ShownText("あいうえお", TextCode::Utf8, 2), "あい…（ほか3文字）");
    EXPECT_EQ(ShownText(Sj("あいうえお"), TextCode::Cp932, 3), Sj("あいう…（ほか2文字）"));
    // A megabyte name on one line comes out at a readable length.
    const std::string huge(1 << 20, 'x');
    const std::string shown = ShownText(huge, TextCode::Utf8);
    EXPECT_EQ(shown, std::string(ShownTextChars, 'x') + "…（ほか" +
                         std::to_string((1 << 20) - ShownTextChars) + "文字）");
}
