// What a failed save tells the user: the reason in Japanese for the errors a user meets, the
// system's text for the rest, and a caption that blames the drive only when the drive failed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/Cp932.h"
#include "platform/SaveError.h"

namespace
{

TEST(SaveErrorTest, TheCommonErrorsAreSaidInJapaneseUnderTheirOwnCaption)
{
    struct Case {
        int Error;
        const char* Reason;
        const char* Caption;
    };
    const Case cases[] = {
        {EACCES, "このﾌｧｲﾙかﾌｫﾙﾀﾞに書き込む権限がありません", "保存できません"},
        {EPERM, "このﾌｧｲﾙかﾌｫﾙﾀﾞに書き込む権限がありません", "保存できません"},
        {EROFS, "読み取り専用のﾄﾞﾗｲﾌﾞです", "保存できません"},
        {ENOSPC, "ﾃﾞｨｽｸの空きが足りません", "保存できません"},
        {ENOENT, "保存先のﾌｫﾙﾀﾞがありません", "保存できません"},
        {EISDIR, "同じ名前のﾌｫﾙﾀﾞがあります", "保存できません"},
        {EIO, "ﾄﾞﾗｲﾌﾞの読み書きに失敗しました", "ドライブが使えない?"},
        {ENODEV, "ﾄﾞﾗｲﾌﾞが見つかりません", "ドライブが使えない?"},
        {ENOMEDIUM, "ﾄﾞﾗｲﾌﾞにﾒﾃﾞｨｱが入っていません", "ドライブが使えない?"},
        {ESTALE, "ﾈｯﾄﾜｰｸﾄﾞﾗｲﾌﾞに接続できません", "ドライブが使えない?"},
        {0, "原因がわかりません", "保存できません"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp932ToUtf8(SaveErrorReason(c.Error)), c.Reason) << c.Error;
        EXPECT_EQ(Cp932ToUtf8(SaveErrorCaption(c.Error)), c.Caption) << c.Error;
        EXPECT_EQ(IsDriveError(c.Error), std::string(c.Caption) != "保存できません") << c.Error;
    }
}

TEST(SaveErrorTest, AnyOtherErrorKeepsTheSystemsText)
{
    for (int error : {EINVAL, ELOOP, EXDEV}) {
        EXPECT_EQ(SaveErrorReason(error), std::strerror(error)) << error;
        EXPECT_EQ(Cp932ToUtf8(SaveErrorCaption(error)), "保存できません") << error;
    }
}

} // namespace
