// Placeholder until this window's commands land.
#include "ui/Unit1.h"

void TForm1::CondMenuClick() {}
