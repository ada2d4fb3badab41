// Placeholder until this window's commands land.
#include "ui/Unit1.h"

void TForm1::OneTimeMenuClick() {}
void TForm1::HamariMenuClick() {}
void TForm1::HakoMenuClick() {}
void TForm1::doubleborderClick() {}
