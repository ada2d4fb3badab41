// Placeholder until the condition-set editor lands.
#include "ui/Unit3.h"

#include "ui/Unit1.h"

TForm3::TForm3(TForm1* owner) : QDialog(owner), Owner(owner) {}
