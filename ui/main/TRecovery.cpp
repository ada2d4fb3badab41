#include "ui/main/TRecovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSessionManager>
#include <cstring>
#include <filesystem>

#include "library/LineList.h"
#include "platform/FileIo.h"
#include "platform/ShownText.h"
#include "app/RecoveryFormat.h"
#include "ui/main/TQuitSignals.h"
#include "ui/sheets/TSheetBrowser.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

// Puts the recovered files in place of the library's; one undo goes back to what was read.
// Not on the disk yet: the close asks to save.
void RestoreLibrary(TPFile& lib, RecoveredLibrary& recovered)
{
    std::vector<TPFile::TReplacement> files;
    for (RecoveredFile& file : recovered.Files)
        files.push_back({std::move(file.Path), std::move(file.Lines)});
    lib.ReplaceFiles(std::move(files), recovered.CurrentFile, recovered.CurrentRecord);
}

// The refused lines, for the restore's question: the first few tell what is wrong.
QString RefusedLinesText(const RecoveredLibrary& recovered,
                         const std::vector<RefusedRecoveredLine>& refused)
{
    if (refused.empty())
        return QString();
    constexpr size_t Shown = 10;
    // A line's text is the file's, whatever it holds: escaped, and cut to a glance.
    constexpr size_t ShownLineChars = 40;
    QStringList text;
    text << QString()
         << U("次の%1行は機種ﾃﾞｰﾀとして正しくないので、復元しません。").arg(refused.size());
    for (size_t i = 0; i < refused.size() && i < Shown; ++i) {
        const RefusedRecoveredLine& line = refused[i];
        text << U("  %1 %2行目「%3」: %4")
                    .arg(Qs(ShownText(recovered.Files[size_t(line.File)].Path, TextCode::Cp932)))
                    .arg(line.Position)
                    .arg(Qs(ShownText(line.Line, TextCode::Cp932, ShownLineChars)))
                    .arg(Qs(ShownText(line.Reason, TextCode::Cp932)));
    }
    if (refused.size() > Shown)
        text << U("  ほか%1行").arg(refused.size() - Shown);
    return text.join(u'\n');
}

} // namespace

TRecovery::TRecovery(TForm1& form) : QObject(&form), FForm(form)
{
    EndProgram = [] { QCoreApplication::exit(0); };
    FSignals = new TQuitSignals(this);
    connect(FSignals, &TQuitSignals::Caught, this, &TRecovery::SignalCaught);
    if (qGuiApp != nullptr)
        connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &TRecovery::CommitData);
    FDelay.setSingleShot(true);
    connect(&FDelay, &QTimer::timeout, this, [this] { Write(); });
}

TRecovery::~TRecovery() = default;

std::string TRecovery::Path() const
{
    std::filesystem::path folder = FForm.StateFolder();
    if (folder.empty())
        folder = std::filesystem::path(FForm.SettingsPath()).parent_path();
    return (folder / FileName).string();
}

bool TRecovery::Write()
{
    FDelay.stop();
    if (FForm.Controls().Sheets != nullptr)
        FForm.Controls().Sheets->WriteRecovery();
    if (!FForm.PFile())
        return true;
    if (!FForm.PFile()->Modified()) {
        // Back to what the disk holds (an undo): what this run wrote is stale now. A file it
        // did not write (one that failed to read at start) stays.
        if (FWritten)
            Remove();
        return true;
    }
    const std::string path = Path();
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    int error = 0;
    if (WriteFileAtomically(
            path, FormatRecovery(*FForm.PFile(), FForm.SettingsPath(), FForm.LibraryNumber()),
            &error)) {
        FWritten = true;
        return true;
    }
    // Nobody may be there to answer a box (a logout): the reason goes to the error output.
    qWarning("%s: %s", path.c_str(), std::strerror(error));
    return false;
}

void TRecovery::Remove()
{
    FDelay.stop();
    if (FForm.Controls().Sheets != nullptr)
        FForm.Controls().Sheets->RemoveRecovery();
    FWritten = false;
    QFile::remove(QString::fromStdString(Path()));
}

void TRecovery::Changed()
{
    // The first change since the last write starts the wait; later ones join that write.
    if ((FForm.PFile()->Modified() || FWritten) && !FDelay.isActive())
        FDelay.start(WriteDelayMs);
}

void TRecovery::OfferRestore()
{
    const std::string path = Path();
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return;
    const QString shownPath = QString::fromStdString(path);
    RecoveredLibrary recovered;
    std::string error;
    if (!ParseRecovery(bytes, recovered, error)) {
        Ui().MessageBox(&FForm,
                        U("復元ﾌｧｲﾙ %1 を読めません（%2）。\nﾌｧｲﾙはそのまま残します。")
                            .arg(shownPath, QString::fromStdString(error)),
                        AppTitle(), MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    if (recovered.SettingsPath != FForm.SettingsPath() ||
        recovered.LibraryNumber != FForm.LibraryNumber()) {
        Ui().MessageBox(&FForm,
                        U("復元ﾌｧｲﾙ %1 は、別の設定ﾌｧｲﾙ（%2）またはﾗｲﾌﾞﾗﾘ番号（%3）のものです。\n"
                          "ﾌｧｲﾙはそのまま残します。")
                            .arg(shownPath, QString::fromStdString(recovered.SettingsPath),
                                 Qs(recovered.LibraryNumber)),
                        AppTitle(), MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    // Only lines a machine file could hold come back; the others are named in the question.
    const std::vector<RefusedRecoveredLine> refused = CheckRecoveredLines(recovered);
    size_t machines = 0;
    for (const RecoveredFile& file : recovered.Files)
        machines += file.Lines.size();
    MsgResult answer =
        Ui().MessageBox(&FForm,
                        U("前回、保存されずに終了したﾗｲﾌﾞﾗﾘの変更があります（%1ﾌｧｲﾙ、%2機種）。\n"
                          "復元しますか？")
                                .arg(recovered.Files.size())
                                .arg(machines) +
                            RefusedLinesText(recovered, refused),
                        U("変更の復元"), MsgIcon::Question, MsgButtons::YesNo);
    Remove();
    if (answer == MsgResult::Yes) {
        RestoreLibrary(*FForm.PFile(), recovered);
        // The refresh schedules the next write: the restored edits are not on the disk.
        FForm.BrowserRefresh(1);
    }
}

void TRecovery::SignalCaught(int)
{
    Write();
    if (EndProgram)
        EndProgram();
}

void TRecovery::CommitData(QSessionManager&)
{
    Write();
}
