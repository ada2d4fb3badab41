// Placeholder until this window's commands land.
#include "ui/Unit1.h"

// Gives TForm1's browser handlers empty bodies and its queries fixed answers: an index is -1, the
// selected row count is 0, key handlers and the availability check return false, and no state
// changes.
const char* const TypeNames[5] = {"", "", "", "", ""};
void TForm1::BrowserRefresh(int) {}
void TForm1::StatusRefresh() {}
void TForm1::TVMouseDown(Qt::MouseButton, const QPoint&) {}
bool TForm1::TVKeyDown(int) { return false; }
void TForm1::HintStatusMouseDown(Qt::MouseButton, int) {}
void TForm1::LVMouseDown(Qt::MouseButton, const QPoint&) {}
bool TForm1::LVKeyDown(int) { return false; }
void TForm1::LVDblClick() {}
int TForm1::TreeIndex(QTreeWidgetItem*) const { return -1; }
int TForm1::SelectedRowCount() const { return 0; }
int TForm1::FirstSelectedRow() const { return -1; }
bool TForm1::MachineAvailable() const { return false; }
