// Placeholder until the options dialog lands.
#include "ui/Unit1.h"

void TForm1::K1Click() {}
