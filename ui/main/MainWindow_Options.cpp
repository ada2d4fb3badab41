// The options menu: the condition-set editor and the options dialog.
#include "ui/main/MainWindow.h"
#include "ui/editors/ConditionEditor.h"
#include "ui/editors/OptionsDialog.h"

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
