// Help: the contents, the version box and F1.
#include "ui/main/MainWindow.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"

void TForm1::ContentsMenuClick()
{
    Ui().ShowHelpContents();
}

void TForm1::VersionMenuClick()
{
    const QStringList lines = {
        AppTitle(),
        QString::fromUtf8("制作: Tessaryn 開発チーム"),
        QString::fromUtf8("1999/5/8"),
        QString::fromUtf8("Copyright (C) 1999 Tessaryn 開発チーム. All rights reserved."),
        QString(),
        QString::fromUtf8("ご意見・不具合のご報告: tessaryn@example.org"),
        QString::fromUtf8("最新版のご案内: https://tessaryn.example.org/"),
    };
    Ui().MessageBox(this, lines.join(u'\n'), QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"), MsgIcon::Information,
                    MsgButtons::Ok);
}

// Falls back to the window itself when no focused widget is given, so the lookup starts from a
// real widget either way. The leading :: picks the free function; without it the name would find
// this member, which would call itself without end.
void TForm1::ShowHelpFor(QWidget* focused)
{
    ::ShowHelpFor(focused ? focused : this);
}
