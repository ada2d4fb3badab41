// Placeholder until this window's commands land.
#include "ui/Unit1.h"

void TForm1::SearchMenuClick() {}
void TForm1::FindNextClick() {}
void TForm1::KD1Click() {}
bool TForm1::FormKeyDown(int, Qt::KeyboardModifiers) { return false; }
