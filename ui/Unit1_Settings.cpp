// The options dialog.
#include "ui/Unit1.h"
#include "ui/Unit8.h"

void TForm1::K1Click()
{
    // A dialog of its own for each opening; it changes this window's fields on OK.
    TForm8 dialog(this);
    dialog.exec();
}
