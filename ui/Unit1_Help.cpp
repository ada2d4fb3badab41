// Placeholder until this window's commands land.
#include "ui/Unit1.h"

void TForm1::ContentsMenuClick() {}
void TForm1::VersionMenuClick() {}
void TForm1::ShowHelpFor(QWidget*) {}
