// Placeholder until this window's commands land.
#include "ui/Unit1.h"

void TForm1::JikyuMenuClick(int) {}
void TForm1::Graph3MenuClick() {}
void TForm1::OpenGraphNode(int) {}
