// The options menu: the condition-set editor, the options dialog and the held share.
#include <QTimer>

#include "app/SettingsValues.h"
#include "ui/main/MainWindow.h"
#include "ui/editors/ConditionEditor.h"
#include "ui/editors/OptionsDialog.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

void TForm1::CondMenuClick()
{
    // Already open: refilling the list would select the current set's name while the editor
    // may be showing another set, and OK would then store those values under the wrong name.
    if (Form3->isVisible()) {
        Form3->raise();
        Form3->activateWindow();
        return;
    }
    Form3->FillConditionNames();
    Form3->show();
    Form3->activateWindow();
}

void TForm1::K1Click()
{
    // A dialog of its own for each opening; it changes this window's fields on OK.
    TForm8 dialog(this);
    dialog.exec();
}

void TForm1::HeldShareMenuClick()
{
    QString text = QString::fromStdString(FloatSettingText(FHeldShare));
    for (;;) {
        if (!Ui().InputQuery(
                this, U("持ち玉比率"),
                U("理論値の時給に使う持ち玉比率（0〜1、0 は現金のみ）を入力して下さい。"), text))
            return;
        double share = 0;
        if (ReadTypedHeldShare(text.toStdString(), share))
            return SetHeldShare(share);
        Ui().MessageBox(this, U(HeldShareRefused), AppTitle(), MsgIcon::Warning, MsgButtons::Ok);
    }
}

void TForm1::SetHeldShare(double share)
{
    if (share == FHeldShare)
        return;
    FHeldShare = share;
    // The status line says the share, and the sheets' figures are taken at it.
    StatusRefresh();
}

void TForm1::LoadHeldShare(const TIniFile& ini)
{
    const TFloatSetting setting = ReadFloatSetting(ini, Settings::HeldShare);
    FHeldShare = setting.Value;
    if (setting.Problem.empty())
        return;
    const QString problem = QString::fromStdString(setting.Problem);
    QTimer::singleShot(0, this, [this, problem] {
        Ui().MessageBox(this, problem, AppTitle(), MsgIcon::Warning, MsgButtons::Ok);
    });
}
