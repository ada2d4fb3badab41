// Placeholder until this window's commands land.
#include "ui/Unit1.h"

void TForm1::OpenMenuClick() {}
void TForm1::CreateMenuClick() {}
void TForm1::AnotherMenuClick() {}
void TForm1::MoveUpMenuClick(int) {}
void TForm1::DeleLibMenuClick() {}
