// The library file commands: open and add, create and add, save as and add, move up and down,
// remove from the library. Adding a file takes no undo snapshot; moving and removing do.
// Every command that changes the file table sets Modified afterwards (adding a file clears
// it) and rebuilds the tree.

#include <QDir>
#include <QFileInfo>

#include "app/LibrarySave.h"
#include "app/PocketLibrary.h"
#include "app/PocketPage.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/SaveError.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TPocketDialog.h"
#include "ui/main/TRecovery.h"
#include "ui/sheets/TSheetBrowser.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

const char* const FileFilter = "csvﾌｧｲﾙ|*.csv|ﾃｷｽﾄﾌｧｲﾙ|*.txt";
// Machine files come as .txt and .csv alike, so the open dialog shows both kinds at first;
// a file of another name can still be opened through the last entry.
const char* const OpenFilter = "機種ﾌｧｲﾙ|*.txt;*.csv|csvﾌｧｲﾙ|*.csv|ﾃｷｽﾄﾌｧｲﾙ|*.txt|すべてのﾌｧｲﾙ|*";
// The dialogs keep the user's last choice of filter for the run.
int OpenFilterIndex = 1;
int SaveFilterIndex = 2;

FileDialogOptions DialogOptions(const char* title, const char* filter, int filterIndex,
                                const QString& folder)
{
    FileDialogOptions options;
    options.Title = U(title);
    options.Filter = U(filter);
    options.FilterIndex = filterIndex;
    options.DefaultExt = QStringLiteral("txt");
    options.Folder = folder;
    return options;
}

void Tell(QWidget* parent, const QString& text)
{
    Ui().MessageBox(parent, text, AppTitle(), MsgIcon::Warning, MsgButtons::Ok);
}

// A changed machine file whose reading skipped lines: written over, the file loses them.
bool AgreeToOverwriteSkipped(QWidget* parent, const std::string& path, int skipped)
{
    const MsgResult answer = Ui().MessageBox(
        parent,
        U("「%1」には読み込めなかった行が%2行あります。上書きすると、それらの行はﾌｧｲﾙから"
          "消えます（元のﾌｧｲﾙは %3 として残ります）。上書きしますか？\n"
          "（いいえ: このﾌｧｲﾙは保存しません）")
            .arg(Qs(path))
            .arg(skipped)
            .arg(Qs(path + ".bak")),
        U("変更の保存確認"), MsgIcon::Question, MsgButtons::YesNo);
    return answer == MsgResult::Yes;
}

} // namespace

bool LibraryPath(QWidget* parent, const QString& path, std::string& out)
{
    if (TryToCp932(path, out) && Qs(out) == path)
        return true;
    Tell(parent,
         U("「%1」は、Shift-JISで表せない文字を含むため、ﾗｲﾌﾞﾗﾘに追加できません。").arg(path));
    return false;
}

void TForm1::ExplainDuplicate(const std::string& path)
{
    // The same path twice adds nothing, silently; another path to a file of the library (a
    // link, another spelling) would be written twice at close, one over the other.
    const int index = FPFile->IndexOfFile(path);
    if (index >= 0 && FPFile->Path(index) != path)
        Tell(this, U("「%1」は、ﾗｲﾌﾞﾗﾘにある「%2」と同じﾌｧｲﾙです。")
                       .arg(Qs(path), Qs(FPFile->Path(index))));
}

bool TForm1::LoadMachineFile(const std::string& path)
{
    TPFile& lib = *FPFile;
    if (lib.LoadLibraryFile(path, OpenMode::Read))
        return true;
    switch (lib.LastLoadFailure()) {
    case LoadFailure::Utf8: {
        // Read as Shift-JIS it would be garbage; converted, the close writes it in Shift-JIS
        // and keeps the original beside it.
        const MsgResult answer = Ui().MessageBox(
            this,
            U("%1 は UTF-8 で保存されています。\n"
              "Shift-JIS (CP932) に変換して読み込みますか？\n"
              "ﾗｲﾌﾞﾗﾘを保存すると Shift-JIS で書き直され、元のﾌｧｲﾙは %2 として残ります。")
                .arg(Qs(path), Qs(path + ".bak")),
            AppTitle(), MsgIcon::Question, MsgButtons::YesNo);
        if (answer != MsgResult::Yes)
            return false;
        if (lib.LoadUtf8LibraryFile(path))
            return true;
        Tell(this, U("%1: %2").arg(Qs(path), Qs(lib.LastLoadError())));
        return false;
    }
    case LoadFailure::Duplicate:
        ExplainDuplicate(path);
        return false;
    default:
        return false;
    }
}

QString TForm1::DialogFolder() const
{
    const TPFile& lib = *FPFile;
    if (lib.CurrentFile() >= 0 && lib.CurrentFile() < lib.FileCount()) {
        const QFileInfo current(Qs(lib.Path(lib.CurrentFile())));
        if (current.isAbsolute() && current.dir().exists())
            return current.absolutePath();
    }
    if (!FDataFolder.empty() && QDir(QString::fromStdString(FDataFolder)).exists())
        return QString::fromStdString(FDataFolder);
    return QFileInfo(QString::fromStdString(FSettingsPath)).absolutePath();
}

bool TForm1::SaveChangedFiles(bool* settingsSaved)
{
    // The settings file's new text joins the files' save, so a kill never leaves new machine
    // or sheet files listed by an old settings file (or the other way round).
    TIniFile& ini = FPFile->Settings();
    const bool withSettings = settingsSaved != nullptr && !ini.ReadOnly();
    std::string settingsText;
    if (withSettings) {
        ini.BeginBatch();
        WriteSettingsKeys(ini, true);
        settingsText = ini.BatchText();
    }
    // Each file that cannot be written is named with the reason; Ignore leaves that
    // one file as it is on the disk and goes on with the rest.
    const LibrarySaveOutcome outcome = SaveLibrary(
        *FPFile, Sheets->Store(), withSettings ? &settingsText : nullptr,
        [this](const std::string& path, int error) {
            // The caption asks about the drive only when the drive is what failed.
            const MsgResult failed = Ui().MessageBox(
                this, U("保存に失敗しました。\n%1\n%2").arg(Qs(path), Qs(SaveErrorReason(error))),
                Qs(SaveErrorCaption(error)), MsgIcon::Error, MsgButtons::AbortRetryIgnore);
            if (failed == MsgResult::Retry)
                return SaveAnswer::Retry;
            return failed == MsgResult::Ignore ? SaveAnswer::Ignore : SaveAnswer::Abort;
        },
        [this](const SheetFileEntry& file) { return Sheets->AgreeToOverwrite(file); },
        [this](const std::string& path, int skipped) {
            return AgreeToOverwriteSkipped(this, path, skipped);
        });
    if (withSettings) {
        // Not saved: the settings in memory go back to what the disk holds.
        ini.EndBatchWritten(outcome.SettingsSaved);
        *settingsSaved = outcome.SettingsSaved;
    }
    return outcome.Saved;
}

void TForm1::SaveMenuClick()
{
    // The files and the library list as the close's save writes them; the window goes on.
    bool settingsSaved = false;
    if (!SaveChangedFiles(&settingsSaved))
        return;
    try {
        if (!settingsSaved)
            SaveSettings(true);
    } catch (const EWriteError& error) {
        Ui().MessageBox(this, Qs(error.Message), AppTitle(), MsgIcon::Error, MsgButtons::Ok);
    }
    // What the disk holds now needs no recovery; an edit left unsaved keeps its own.
    FRecovery->Write();
}

void TForm1::OpenMenuClick()
{
    FileDialogOptions options =
        DialogOptions("開いてﾗｲﾌﾞﾗﾘに追加", OpenFilter, OpenFilterIndex, DialogFolder());
    options.MultiSelect = true;
    options.MustExist = true;
    const QStringList files = Ui().OpenFiles(this, options);
    OpenFilterIndex = options.FilterIndex;
    if (!files.isEmpty())
        AddMachineFiles(files);
}

void TForm1::OpenGivenFiles(const QStringList& files)
{
    QStringList machineFiles;
    QStringList sheetFiles;
    QStringList missing;
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile())
            missing.append(file);
        else if (file.endsWith(QStringLiteral(".toml"), Qt::CaseInsensitive))
            sheetFiles.append(file);
        else
            machineFiles.append(file);
    }
    if (!missing.isEmpty())
        Tell(this, U("次のﾌｧｲﾙはありません:\n%1").arg(missing.join(QLatin1Char('\n'))));
    if (!machineFiles.isEmpty())
        AddMachineFiles(machineFiles);
    if (!sheetFiles.isEmpty())
        Sheets->AddFiles(sheetFiles);
}

void TForm1::AddMachineFiles(const QStringList& files)
{
    // A file that cannot be read, or is in the library already, adds nothing, silently.
    std::vector<SkippedFileLines> skipped;
    for (const QString& file : files) {
        std::string path;
        if (!LibraryPath(this, file, path))
            continue;
        if (LoadMachineFile(path) && !FPFile->LastSkippedLines().empty())
            skipped.push_back({path, FPFile->LastSkippedLines()});
    }
    FPFile->MarkModified();
    BrowserRefresh(1);
    ReportSkippedLines(skipped);
}

void TForm1::CreateMenuClick()
{
    FileDialogOptions options =
        DialogOptions("新規作成してﾗｲﾌﾞﾗﾘに追加", FileFilter, SaveFilterIndex, DialogFolder());
    options.FileName = U("新しいDATA");
    options.OverwritePrompt = true;
    const QString file = Ui().SaveFile(this, options);
    SaveFilterIndex = options.FilterIndex;
    std::string path;
    if (file.isEmpty() || !LibraryPath(this, file, path))
        return;
    // An existing file is added with no machines; it is rewritten only when the library is
    // saved at exit (the user confirmed the replacement in the dialog).
    if (!FPFile->LoadLibraryFile(path, OpenMode::Create)) {
        // A file that cannot be made (a missing or read-only folder) adds nothing; the user
        // is told so, as save as does, rather than left wondering where the file went.
        if (FPFile->LastLoadFailure() == LoadFailure::Duplicate)
            ExplainDuplicate(path);
        else if (FPFile->LastLoadFailure() == LoadFailure::Unreadable)
            Tell(this, U("%1 に書き込めません").arg(file));
    }
    FPFile->MarkModified();
    BrowserRefresh(1);
}

void TForm1::AnotherMenuClick()
{
    TPFile& lib = *FPFile;
    if (lib.CurrentFile() < 0 || lib.CurrentFile() >= lib.FileCount())
        return;
    FileDialogOptions options =
        DialogOptions("別名保存してﾗｲﾌﾞﾗﾘに追加", FileFilter, SaveFilterIndex, DialogFolder());
    options.FileName = Qs(lib.Path(lib.CurrentFile()));
    options.OverwritePrompt = true;
    const QString file = Ui().SaveFile(this, options);
    SaveFilterIndex = options.FilterIndex;
    std::string path;
    if (file.isEmpty() || !LibraryPath(this, file, path))
        return;
    // Writing over another file of the library (by its name or through a link) would leave
    // the library showing machines that are no longer on the disk, and the save at exit would
    // silently put them back.
    const int other = lib.IndexOfFile(path);
    if (other >= 0 && other != lib.CurrentFile()) {
        Tell(this, U("「%1」はﾗｲﾌﾞﾗﾘにある別のﾌｧｲﾙです。別の名前を選んでください。").arg(file));
        return;
    }
    if (!lib.SaveFileAs(path)) {
        Tell(this, U("%1 に書き込めません").arg(file));
        return;
    }
    // Under the current file's own path this rewrote it and adds nothing.
    std::vector<SkippedFileLines> skipped;
    if (lib.LoadLibraryFile(path, OpenMode::Read) && !lib.LastSkippedLines().empty())
        skipped.push_back({path, lib.LastSkippedLines()});
    lib.MarkModified();
    BrowserRefresh(1);
    ReportSkippedLines(skipped);
}

void TForm1::MoveUpMenuClick(int tag)
{
    TPFile& lib = *FPFile;
    if (lib.CurrentFile() < 0 || (tag == -1 && lib.CurrentFile() == 0) ||
        (tag == 1 && lib.CurrentFile() == lib.FileCount() - 1) || (tag != -1 && tag != 1))
        return;
    lib.TakeSnapshot();
    lib.SwapFiles(tag);
    BrowserRefresh(1);
    lib.MarkModified();
}

void TForm1::DeleLibMenuClick()
{
    if (FPFile->CurrentFile() < 0)
        return;
    FPFile->TakeSnapshot();
    FPFile->RemoveFile();
    BrowserRefresh(1);
    FPFile->MarkModified();
}

void TForm1::PocketMenuClick()
{
    // The page carries the library as held here, unsaved edits included.
    TPFile& lib = *FPFile;
    const std::vector<std::string> halls = lib.ConditionSetNames();
    const auto& sheetFiles = Sheets->Files();
    QStringList hallTexts, fileTexts;
    for (const std::string& name : halls)
        hallTexts << Qs(name);
    for (int i = 0; i < lib.FileCount(); ++i)
        fileTexts << Qs(lib.Path(i));
    for (const SheetFileEntry& file : sheetFiles)
        fileTexts << Qs(file.Path);
    TPocketDialog dialog(hallTexts, fileTexts, this);
    if (dialog.exec() != QDialog::Accepted)
        return;

    PocketSources sources;
    std::vector<std::string> chosenHalls;
    for (int i : dialog.ChosenHalls())
        chosenHalls.push_back(halls[static_cast<size_t>(i)]);
    std::string unknown;
    if (!ReadPocketHalls(lib, chosenHalls, sources.Halls, unknown))
        return; // the names came from the settings a moment ago
    for (int i : dialog.ChosenFiles()) {
        if (i < lib.FileCount()) {
            AddPocketClassicFile(sources, lib.Path(i), lib.Lines(i));
        } else {
            const SheetFileEntry& file = sheetFiles[static_cast<size_t>(i - lib.FileCount())];
            AddPocketSheetFile(sources, Cp932ToUtf8(file.Path), file.Machines);
        }
    }

    FileDialogOptions options;
    options.Title = U("携帯用ページを書き出す");
    options.Filter = U("HTMLﾄﾞｷｭﾒﾝﾄ|*.html");
    options.DefaultExt = QStringLiteral("html");
    options.FileName = QStringLiteral("tessaryn-pocket.html");
    options.OverwritePrompt = true;
    const QString path = Ui().SaveFile(this, options);
    if (path.isEmpty())
        return;
    // Written whole or not at all, so a refused write never leaves half a page on the phone.
    if (!WriteFileAtomically(path.toStdString(), BuildPocketPage(sources, PocketTimestamp()))) {
        Ui().MessageBox(this, U("%1 に書き込めません").arg(path), AppTitle(), MsgIcon::Error,
                        MsgButtons::Ok);
        return;
    }
    Ui().MessageBox(this,
                    U("%1 に書き出しました（%2 ホール、%3 機種）。\n"
                      "このﾌｧｲﾙを携帯電話に移して、ﾌﾞﾗｳｻﾞで開いてください。")
                        .arg(path)
                        .arg(sources.Halls.size())
                        .arg(sources.Classic.size() + sources.Sheets.size()),
                    AppTitle(), MsgIcon::Information, MsgButtons::Ok);
}
