// Find machine, find next and the duplicate check.
#include <QApplication>

#include "platform/Cp932.h"
#include "ui/sheets/TSheetBrowser.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

void Tell(QWidget* parent, const std::string& cp932)
{
    Ui().MessageBox(parent, Qs(cp932), AppTitle(), MsgIcon::None, MsgButtons::Ok);
}

// Shows the busy cursor for as long as it lives.
class TBusyCursor
{
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

void TForm1::SearchMenuClick()
{
    // Cancelling answers the initial text, so a search text already set is searched again.
    const QString answer = Ui().InputBox(this, QString::fromUtf8("機種名ｻｰﾁで開く"),
                                         QString::fromUtf8("機種名（の一部）を入力して下さい。"),
                                         Qs(FPFile->SearchText()));
    if (answer.isEmpty())
        return;
    // A text left as it was keeps its bytes: a character with two codes in CP932 would come
    // back from Unicode with the other one, a new text that no longer matches its own name.
    if (answer == Qs(FPFile->SearchText())) {
        FindNextClick();
        return;
    }
    // No machine name holds a character CP932 cannot: refuse the text, naming the character.
    std::string text, bad;
    if (!TryUtf8ToCp932(answer.toStdString(), text, &bad)) {
        Ui().MessageBox(this, QString::fromUtf8("「" + bad + "」はShift-JISで表せない文字です"),
                        AppTitle(), MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    FPFile->SetSearchText(text);
    FindNextClick();
}

void TForm1::FindNextClick()
{
    const std::string& text = FPFile->SearchText();
    if (text.empty())
        return;
    // The classic files first, then the sheet files; a miss after the last sheet ends the
    // round, and the next search starts again at the first classic file.
    if (!Sheets->Searching(text)) {
        Sheets->StopSearch();
        if (FPFile->FindNextByName()) {
            BrowserRefresh(1);
            return;
        }
        Sheets->StartSearch(text);
    }
    if (Sheets->FindNextByName())
        return;
    Tell(this, "' " + FPFile->SearchText() + Sj(u8" ' を含む機種名は見つかりませんでした。"));
}

void TForm1::KD1Click()
{
    std::string text;
    {
        TBusyCursor busy;
        std::vector<std::string> duplicates;
        if (FPFile->FindDuplicateNames(duplicates)) {
            // A box taller than the screen would hide its OK button: a long list shows its
            // first names and how many more there are.
            constexpr size_t Shown = 30;
            for (size_t i = 0; i < duplicates.size() && i < Shown; ++i)
                text += Sj(u8"・") + duplicates[i] + "\n";
            if (duplicates.size() > Shown)
                text += Sj(u8"・ほか") + std::to_string(duplicates.size() - Shown) + Sj(u8"件\n");
            text += Sj(u8"\nが、重複しています。");
            text += Sj(u8"\nF3 で ' ") + duplicates.front() + Sj(u8" ' を検索できます。");
            FPFile->SetSearchText(duplicates.front());
        } else {
            text = Sj(u8"機種名の重複は、ありません。");
        }
    }
    Tell(this, text);
}

bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // F3 alone is the menu item's shortcut, which runs the menu's enabling first. With a
    // modifier it runs Find next at once, whether or not a library file is selected.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key != Qt::Key_F3 || held == Qt::NoModifier)
        return false;
    FindNextClick();
    return true;
}
