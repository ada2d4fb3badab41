// The machine commands: undo, edit, new machine, add a copy, cut, copy, paste, delete and
// select all. Every command that edits takes the undo snapshot first; the library store sets
// Modified only when something changed.
#include <QTreeWidget>
#include <algorithm>

#include "library/MachineEditAid.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "ui/sheets/TSheetBrowser.h"
#include "ui/main/MainWindow.h"
#include "ui/editors/MachineEditor.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

// The clipboard's text as the CP932 lines the paste reads. A line CP932 cannot hold, or one
// too long for the file to read back as one line, is left out as a rejected line would be.
std::string PasteText(const QString& clipboard)
{
    std::string text;
    for (const QString& line : clipboard.split(u'\n')) {
        std::string cp932;
        if (!TryToCp932(line, cp932) || !LineFitsFile(TrimBlanks(cp932)))
            continue;
        text += cp932;
        text += '\n';
    }
    return text;
}

} // namespace

void TForm1::Undo1Click()
{
    if (Sheets->Active()) {
        Sheets->Undo();
        return;
    }
    if (!FPFile->UndoAvailable())
        return;
    FPFile->RestoreSnapshot();
    BrowserRefresh(1);
}

namespace
{

// Runs the machine-spec editor on CurrentMachine; its cancel is the window's Undo.
void RunMachineEditor(TForm1& window, int mode, const char* caption)
{
    TForm6 editor(*window.PFile(), window.FontSize(), &window);
    editor.setWindowTitle(U(caption));
    editor.SetEditMode(mode);
    editor.Controls().PageControl1->setCurrentIndex(0);
    editor.SetOnCancel([&window] { window.Undo1Click(); });
    editor.exec();
}

} // namespace

void TForm1::UpdateDataMenuClick()
{
    if (Sheets->Active())
        return Sheets->EditMachine();
    FPFile->TakeSnapshot();
    if (FPFile->CurrentFile() == -1 || FPFile->CurrentRecord() == -1)
        return;
    RunMachineEditor(*this, 1, "機種ﾃﾞｰﾀの編集");
    BrowserRefresh(0);
}

void TForm1::AddDataMenuClick()
{
    if (Sheets->Active())
        return Sheets->NewMachine();
    FPFile->TakeSnapshot();
    if (FPFile->FileCount() == 0)
        return;
    FPFile->SetCurrentMachine(NewMachineDefaults());
    RunMachineEditor(*this, 0, "機種ﾃﾞｰﾀの新規追加");
    BrowserRefresh(0);
}

void TForm1::CloneMenuClick()
{
    if (!MachineAvailable())
        return;
    FPFile->TakeSnapshot();
    MachineRecord copy = FPFile->CurrentMachine();
    copy.Name += Sj("~ｺﾋﾟｰ");
    FPFile->SetCurrentMachine(copy);
    // A copy whose name is taken (or too long to read back) is dropped without a message;
    // the refresh reads the machine's own name back from its line.
    if (LineFitsFile(FPFile->FormatMachineLine()))
        FPFile->StoreMachine(0);
    BrowserRefresh(0);
}

void TForm1::CutMenuClick()
{
    if (Sheets->Active())
        return Sheets->CutMachine();
    ProcessSelection(SelectionMode::Cut);
}
void TForm1::CopyMenuClick()
{
    if (Sheets->Active())
        return Sheets->CopyMachine();
    ProcessSelection(SelectionMode::Copy);
}
void TForm1::DeleteDataMenuClick()
{
    if (Sheets->Active())
        return Sheets->DeleteMachine();
    ProcessSelection(SelectionMode::Delete);
}

void TForm1::ProcessSelection(SelectionMode mode)
{
    TPFile& lib = *FPFile;
    if (lib.CurrentFile() < 0 || lib.CurrentFile() >= lib.FileCount())
        return;
    const TLineList& lines = lib.Lines(lib.CurrentFile());
    // The selected machines' lines as the rows show them, top to bottom.
    std::vector<int> positions;
    for (int line : LV->SelectedLines())
        if (line >= 0 && line < lines.Count())
            positions.push_back(line);

    if (mode != SelectionMode::Delete) {
        std::string text;
        for (int i : positions) {
            text += lines[i];
            text += "\r\n";
        }
        Ui().SetClipboardText(Qs(text));
    }
    if (mode == SelectionMode::Copy)
        return;
    std::sort(positions.begin(), positions.end());
    lib.TakeSnapshot();
    // From the highest position down, so the lower positions stay valid.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        if (lib.SelectMachine(lib.CurrentFile(), *it))
            lib.DeleteMachine();
    BrowserRefresh(0);
}

void TForm1::PasteMenuClick()
{
    if (Sheets->Active())
        return Sheets->PasteMachines();
    if (FPFile->CurrentFile() < 0)
        return;
    const std::string text = PasteText(Ui().ClipboardText());
    FPFile->TakeSnapshot();
    try {
        FPFile->PasteMachines(text);
    } catch (const EConvertError&) {
        // The lines pasted before the bad one stay; the list must show them before the
        // message, or its rows would no longer be the file's lines.
        BrowserRefresh(0);
        TApplication::ShowCurrentError();
        return;
    }
    BrowserRefresh(0);
}

void TForm1::SelectAllClick()
{
    LV->selectAll();
}
