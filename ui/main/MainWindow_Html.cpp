// The library list as an HTML page.

#include "app/LibraryList.h"
#include "platform/Clock.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/TIniFile.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

void TForm1::HTMLmenuClick()
{
    // The page shows the library as stored: the list in the settings file, the files on disk.
    const std::string page = BuildLibraryHtml(TIniFile(FSettingsPath, true), ShortDateText());

    FileDialogOptions options;
    options.Title = QString::fromUtf8("機種数一覧表をHTMLで保存する");
    options.Filter = QString::fromUtf8("HTMLﾄﾞｷｭﾒﾝﾄ|*.html");
    options.DefaultExt = QStringLiteral("html");
    options.FileName = QStringLiteral("PDataList.html");
    options.OverwritePrompt = true;
    const QString path = Ui().SaveFile(this, options);
    if (path.isEmpty())
        return;
    // A page that did not reach the disk is said so, rather than looking saved.
    if (!WriteFileAtomically(path.toStdString(), page))
        Ui().MessageBox(this, Qs(Utf8ToCp932Lossy(path.toStdString()) + Sj(u8" に書き込めません")),
                        AppTitle(), MsgIcon::Error, MsgButtons::Ok);
}
