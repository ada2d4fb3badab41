/*
 * Turns the errno of a failed save into text for the user: a reason looked up in a table, with the
 * system's own message as the fallback, and a box caption chosen by whether the drive itself
 * failed. The functions keep no state and take the number as an argument, so a caller must hold on
 * to errno before another call changes it.
 */
#include "platform/SaveError.h"

#include <cerrno>
#include <cstring>

#include "platform/Cp932.h"

namespace
{

struct ErrorText {
    int Error;
    const char* Reason; // UTF-8
};

// Several numbers share a reason; the first of a number counts.
const ErrorText Reasons[] = {
    {EACCES, "このﾌｧｲﾙかﾌｫﾙﾀﾞに書き込む権限がありません"},
    {EPERM, "このﾌｧｲﾙかﾌｫﾙﾀﾞに書き込む権限がありません"},
    {EROFS, "読み取り専用のﾄﾞﾗｲﾌﾞです"},
    {ENOSPC, "ﾃﾞｨｽｸの空きが足りません"},
    {EDQUOT, "ﾃﾞｨｽｸの使用量が上限に達しています"},
    {ENOENT, "保存先のﾌｫﾙﾀﾞがありません"},
    {ENOTDIR, "保存先のﾌｫﾙﾀﾞがありません（同じ名前のﾌｧｲﾙがあります）"},
    {EISDIR, "同じ名前のﾌｫﾙﾀﾞがあります"},
    {ENAMETOOLONG, "ﾌｧｲﾙ名が長すぎます"},
    {EFBIG, "ﾌｧｲﾙが大きすぎます"},
    {EBUSY, "ﾌｧｲﾙが使用中です"},
    {ETXTBSY, "ﾌｧｲﾙが使用中です"},
    {EMFILE, "開いているﾌｧｲﾙが多すぎます"},
    {ENFILE, "開いているﾌｧｲﾙが多すぎます"},
    {EIO, "ﾄﾞﾗｲﾌﾞの読み書きに失敗しました"},
    {ENODEV, "ﾄﾞﾗｲﾌﾞが見つかりません"},
    {ENXIO, "ﾄﾞﾗｲﾌﾞが見つかりません"},
    {ENOMEDIUM, "ﾄﾞﾗｲﾌﾞにﾒﾃﾞｨｱが入っていません"},
    {ESTALE, "ﾈｯﾄﾜｰｸﾄﾞﾗｲﾌﾞに接続できません"},
    {ENOTCONN, "ﾈｯﾄﾜｰｸﾄﾞﾗｲﾌﾞに接続できません"},
    {EHOSTDOWN, "ﾈｯﾄﾜｰｸﾄﾞﾗｲﾌﾞに接続できません"},
    {ETIMEDOUT, "ﾈｯﾄﾜｰｸﾄﾞﾗｲﾌﾞに接続できません"},
};

} // namespace

// Each number here also has a row in Reasons; one added only here would get the drive caption with
// the system's own text.
bool IsDriveError(int error)
{
    switch (error) {
    case EIO:
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case ETIMEDOUT:
        return true;
    default:
        return false;
    }
}

std::string SaveErrorReason(int error)
{
    for (const ErrorText& text : Reasons)
        if (text.Error == error)
            return Sj(text.Reason);
    // strerror(0) would report a success, so an unknown cause gets its own sentence.
    if (error == 0)
        return Sj("原因がわかりません");
    return Utf8ToCp932Lossy(std::strerror(error));
}

std::string SaveErrorCaption(int error)
{
    return IsDriveError(error) ? Sj("ドライブが使えない?") : Sj("保存できません");
}
