// Placeholder until this window's commands land.
#include "ui/Unit1.h"

// Gives TForm1's edit commands empty bodies, so a call changes no data or selection, and
// ProcessSelection ignores its mode.
void TForm1::Undo1Click() {}
void TForm1::UpdateDataMenuClick() {}
void TForm1::AddDataMenuClick() {}
void TForm1::CloneMenuClick() {}
void TForm1::CutMenuClick() {}
void TForm1::CopyMenuClick() {}
void TForm1::PasteMenuClick() {}
void TForm1::DeleteDataMenuClick() {}
void TForm1::SelectAllClick() {}
void TForm1::ProcessSelection(SelectionMode) {}
