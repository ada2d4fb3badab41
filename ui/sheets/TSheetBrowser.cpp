/*
 * Puts spec sheet files into the main window: their tree nodes, a list that takes the classic
 * list's place, the menus, the editors, the charts and the calculators. FLib holds the files and
 * the current selection, and FActive tells which of the two lists is in sight. Commands that add,
 * remove or edit change FLib first, then bring the tree or the list up to date, and then call
 * Changed, which schedules a recovery write. Choosing a tree node arrives in CurrentNodeChanged,
 * which also runs when RebuildNodes sets the current node itself. Charts and calculators pass
 * Guard first and take the conditions and hall rules afresh at each call.
 */
#include "ui/sheets/TSheetBrowser.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QtCharts/QChart>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <string_view>

#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"
#include "platform/ShownText.h"
#include "platform/TIniFile.h"
#include "platform/TypedNumber.h"
#include "sheets/SheetFile.h"
#include "platform/FileIo.h"
#include "sheets/SheetSimulation.h"
#include "ui/main/StatusPanels.h"
#include "ui/widgets/TProgressBox.h"
#include "app/CeilingFigures.h"
#include "app/DayRisk.h"
#include "app/HallTerms.h"
#include "ui/sheets/TSheetCharts.h"
#include "ui/sheets/TQuickEntry.h"
#include "ui/sheets/TSheetEditor.h"
#include "ui/main/TRecovery.h"
#include "app/SheetFigures.h"
#include "app/SheetRecovery.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

constexpr int RootMark = 0x5348; // the data of the "スペック表" node
constexpr int FileFilterIndex = 1;
const char* const SheetFilter = "ｽﾍﾟｯｸ表|*.toml|すべてのﾌｧｲﾙ|*";

QString FileStem(const std::string& cp932)
{
    // Only the last suffix is cut, so a file named a.b.toml shows as a.b.
    return QFileInfo(Qs(cp932)).completeBaseName();
}

void Tell(QWidget* parent, const QString& text, MsgIcon icon = MsgIcon::Warning)
{
    Ui().MessageBox(parent, text, AppTitle(), icon, MsgButtons::Ok);
}

QString Yen(double value)
{
    return WageText(value);
}

QString SpinsText(const std::optional<double>& border)
{
    // An empty optional means that there is no border to show, which is different from a border of
    // 0.
    return border ? QString::fromStdString(Format("%0.1f回", *border)) : U("なし");
}

void ReportProblems(QWidget* parent, const std::vector<std::string>& problems)
{
    if (problems.empty())
        return;
    QStringList text;
    text << U("ｽﾍﾟｯｸ表の次の箇所を読めませんでした。問題のある機種は読み込んでいません。");
    text << QString();
    // Keeps the box on the screen: of 30 problems the first 24 are listed and the closing line
    // counts the other 6.
    constexpr size_t ShownLines = 24;
    for (size_t i = 0; i < problems.size() && i < ShownLines; ++i)
        text << QString::fromStdString(problems[i]);
    if (problems.size() > ShownLines)
        text << U("ほか%1件").arg(problems.size() - ShownLines);
    Tell(parent, text.join(u'\n'));
}

// Asks for a value until `accept` takes the answer (true) or the user cancels (false). A
// refused answer gets `refusal` and the box again with the text as typed, so nothing typed
// is lost and the user can mend it.
bool AskValue(QWidget* parent, const QString& caption, const QString& prompt, QString& text,
              const QString& refusal, const std::function<bool(const QString&)>& accept)
{
    while (Ui().InputQuery(parent, caption, prompt, text)) {
        if (accept(text))
            return true;
        Tell(parent, refusal);
    }
    return false;
}

} // namespace

TSheetBrowser::TSheetBrowser(TForm1& form) : QObject(&form), F(form)
{
    // Being a child of the splitter makes the list a pane of it, next to the classic list. It
    // stays hidden until SetActive swaps the two.
    List = new QTreeWidget(F.Controls().Splitter1);
    SetUpList();
    List->hide();
    List->installEventFilter(this);
    // The clicked item is not passed on; EditMachine works on the selected machine.
    connect(List, &QTreeWidget::itemDoubleClicked, this, [this] { EditMachine(); });
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        EnableMenus();
        FMenu->popup(List->viewport()->mapToGlobal(pos));
    });
    connect(F.Controls().TV, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { CurrentNodeChanged(node); });
    FRecoveryDelay.setSingleShot(true);
    connect(&FRecoveryDelay, &QTimer::timeout, this, [this] { WriteRecovery(); });
}

void TSheetBrowser::Changed()
{
    // The first change since the last write starts the wait; later ones join that write.
    if (!FRecoveryDelay.isActive())
        FRecoveryDelay.start(TRecovery::WriteDelayMs);
}

// The file lies beside the main window's own recovery file when there is a TRecovery, otherwise
// beside the settings file. Writing, removing and offering all take the path from here, so a
// change of the rule applies to the three together.
std::string TSheetBrowser::RecoveryPath() const
{
    QString folder = QFileInfo(QString::fromStdString(F.SettingsPath())).absolutePath();
    if (F.Recovery() != nullptr)
        folder = QFileInfo(QString::fromStdString(F.Recovery()->Path())).absolutePath();
    return QDir(folder).filePath(QLatin1StringView(SheetRecoveryFileName)).toStdString();
}

// Runs from the timer but may also be called directly, which is why it stops the timer first: the
// pending write is then already done. True means that nothing is left unprotected, either because
// the write worked or because there was nothing to keep; false means that the write failed.
bool TSheetBrowser::WriteRecovery()
{
    FRecoveryDelay.stop();
    // Without changes an older file must go, or the next start would offer changes that were saved
    // or undone since.
    if (!Modified()) {
        RemoveRecovery();
        return true;
    }
    const RecoveredSheets sheets = FLib.ToRecovery(F.SettingsPath(), F.LibraryNumber());
    const std::string path = RecoveryPath();
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    int error = 0;
    if (WriteFileAtomically(path, FormatSheetRecovery(sheets), &error))
        return true;
    // Nobody may be there to answer a box (a logout): the reason goes to the error output.
    qWarning("%s: %s", path.c_str(), std::strerror(error));
    return false;
}

// The timer is stopped as well, since a write still waiting could make the file again just after
// its removal. Removing a file that does not exist does no harm.
void TSheetBrowser::RemoveRecovery()
{
    FRecoveryDelay.stop();
    QFile::remove(QString::fromStdString(RecoveryPath()));
}

// Asks whether to bring back the changes an earlier session left. No readable file ends it
// silently, the usual case after an orderly close. A file that cannot be parsed, or that belongs
// to other settings, is reported and left on the disk, as it may be the only copy of those
// changes.
void TSheetBrowser::OfferRecovery()
{
    const std::string path = RecoveryPath();
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return;
    const QString shown = QString::fromStdString(path);
    RecoveredSheets sheets;
    std::string error;
    if (!ParseSheetRecovery(bytes, sheets, error)) {
        Tell(&F, U("復元ﾌｧｲﾙ %1 を読めません（%2）。\nﾌｧｲﾙはそのまま残します。")
                     .arg(shown, QString::fromStdString(error)));
        return;
    }
    // Both must match, because the sheets are restored into the list of this settings file and
    // library number. Restoring another list's files here would mix the two.
    if (sheets.SettingsPath != F.SettingsPath() || sheets.LibraryNumber != F.LibraryNumber()) {
        Tell(&F,
             U("復元ﾌｧｲﾙ %1 は、別の設定ﾌｧｲﾙまたはﾗｲﾌﾞﾗﾘ番号のものです。\nﾌｧｲﾙはそのまま残します。")
                 .arg(shown));
        return;
    }
    // The recovery can also hold files without changes, so the question counts only the marked
    // ones.
    size_t changed = 0;
    for (const RecoveredSheetFile& file : sheets.Files)
        changed += file.Changed ? 1 : 0;
    const MsgResult answer = Ui().MessageBox(
        &F,
        U("前回、保存されずに終了したｽﾍﾟｯｸ表の変更があります（%1ﾌｧｲﾙ）。\n復元しますか？")
            .arg(changed),
        U("変更の復元"), MsgIcon::Question, MsgButtons::YesNo);
    // The file goes with either answer. After a yes, the Changed call at the end schedules a new
    // one for the restored changes.
    RemoveRecovery();
    if (answer != MsgResult::Yes)
        return;
    std::vector<std::string> problems;
    FLib.Restore(sheets, problems);
    // The restored list may be empty, and then there is no first file to select.
    RebuildNodes(FLib.FileCount() == 0 ? -1 : 0);
    FillList();
    ReportProblems(&F, problems);
    Changed();
}

HallRules TSheetBrowser::Rules() const
{
    // A value the file cannot read leaves the defaults; the condition-set editor says why.
    return LoadHallRules(F.PFile()->Settings(), F.PFile()->ConditionName());
}

// Lets WageBox price a spin count the user typed while the conditions, the hall rules and the
// chosen share stay the current ones. The overload without an argument takes the set's own spin
// count.
SheetMoney TSheetBrowser::Money(double sennen) const
{
    return MakeSheetMoney(F.PFile()->Conditions(), Rules(), sennen, F.HeldShare());
}

SheetMoney TSheetBrowser::Money() const
{
    return Money(F.PFile()->Conditions().Sennen);
}

// ---- start and close

void TSheetBrowser::LoadSettings()
{
    std::vector<std::string> problems;
    // A file that cannot be read drops out of the list if the user saves at close.
    FLib.LoadList(F.PFile()->Settings(), F.LibraryNumber(), problems);
    // The box waits for the event loop, so loading finishes without stopping at a dialog. The
    // problems are captured by copy, since the local vector is gone by the time the box opens.
    if (!problems.empty())
        QTimer::singleShot(0, &F, [this, problems] { ReportProblems(&F, problems); });
    QTimer::singleShot(0, this, [this] { OfferRecovery(); });
}

void TSheetBrowser::SaveSettings(TIniFile& ini) const
{
    FLib.SaveList(ini, F.LibraryNumber());
}

bool TSheetBrowser::AgreeToOverwrite(const SheetFileEntry& file) const
{
    const MsgResult answer = Ui().MessageBox(
        &F,
        U("「%1」には読み込めなかった機種があります。上書きすると、それらの機種はﾌｧｲﾙから"
          "消えます。上書きしますか？\n（いいえ: このﾌｧｲﾙは保存しません）")
            .arg(Qs(file.Path)),
        U("変更の保存確認"), MsgIcon::Question, MsgButtons::YesNo);
    return answer == MsgResult::Yes;
}

void TSheetBrowser::ExplainListed(const std::string& path) const
{
    // The same path twice adds nothing, silently; another path to a listed file (a link,
    // another spelling) would be written twice at close, one over the other.
    const int index = FLib.IndexOfFile(path);
    if (index >= 0 && FLib.File(index).Path != path)
        Tell(&F, U("「%1」は、ﾗｲﾌﾞﾗﾘにある「%2」と同じﾌｧｲﾙです。")
                     .arg(Qs(path), Qs(FLib.File(index).Path)));
}

// ---- the tree

QTreeWidgetItem* TSheetBrowser::RootNode() const
{
    // The node is looked up by its mark each time instead of being kept in a pointer, because
    // RebuildNodes deletes it and makes a new one. A node without data reads as 0 and cannot
    // match. The result is null while the library has no sheet files.
    for (int i = 0; i < F.Controls().TV->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = F.Controls().TV->topLevelItem(i);
        if (node->data(0, Qt::UserRole).toInt() == RootMark)
            return node;
    }
    return nullptr;
}

// A file's index in FLib is also its child index under the root, as AddTreeNodes adds one child
// per file in that order. CurrentNodeChanged and RebuildNodes count on the same match, so the
// children must not be sorted or filtered.
QTreeWidgetItem* TSheetBrowser::FileNode(int file) const
{
    QTreeWidgetItem* root = RootNode();
    return root != nullptr && file >= 0 && file < root->childCount() ? root->child(file) : nullptr;
}

void TSheetBrowser::AddTreeNodes()
{
    // A library without sheet files keeps the classic tree as it always was.
    if (FLib.FileCount() == 0)
        return;
    auto* root = new QTreeWidgetItem(F.Controls().TV, QStringList(U("スペック表")));
    root->setData(0, Qt::UserRole, RootMark);
    QIcon icon;
    const QPixmap library = QIcon(QStringLiteral(":/icons/tree-library.png")).pixmap(16, 16);
    icon.addPixmap(library, QIcon::Normal);
    // Without a pixmap of its own for the selected state, Qt would tint the icon on the
    // highlighted row.
    icon.addPixmap(library, QIcon::Selected);
    root->setIcon(0, icon);
    QIcon fileIcon;
    const QPixmap file = QIcon(QStringLiteral(":/icons/tree-file.png")).pixmap(16, 16);
    fileIcon.addPixmap(file, QIcon::Normal);
    fileIcon.addPixmap(file, QIcon::Selected);
    for (const SheetFileEntry& entry : FLib.Files()) {
        auto* node = new QTreeWidgetItem(root, QStringList(FileStem(entry.Path)));
        node->setIcon(0, fileIcon);
        node->setToolTip(0, Qs(entry.Path));
    }
    root->setExpanded(true);
}

// Makes the sheet nodes again after the file list changed. A valid `select` makes that file
// current and brings its list up. With -1 the selection falls back to the root if the sheets were
// in sight, and otherwise the tree's selection is left alone.
void TSheetBrowser::RebuildNodes(int select)
{
    // The classic nodes stay as they are; only this node's children are made again.
    QTreeWidgetItem* root = RootNode();
    // Read before the delete: removing the current node makes the tree choose another one, and
    // CurrentNodeChanged may then clear FActive.
    const bool wasCurrent = FActive;
    if (root != nullptr)
        delete root;
    AddTreeNodes();
    root = RootNode();
    if (root == nullptr) {
        FLib.SelectFile(-1);
        // The last file is gone. CurrentNodeChanged returns early while there is no root, so the
        // classic list has to be brought back here.
        if (wasCurrent) {
            F.Controls().TV->setCurrentItem(F.Controls().TV->topLevelItem(0));
            SetActive(false);
        }
        return;
    }
    if (select >= 0 && select < root->childCount()) {
        FLib.SelectFile(select);
        // This reaches CurrentNodeChanged, which selects the file, shows the sheet list and fills
        // it.
        F.Controls().TV->setCurrentItem(root->child(select));
    } else if (wasCurrent) {
        FLib.SelectFile(-1);
        F.Controls().TV->setCurrentItem(root);
    }
}

// Turns a change of the tree's current node into a change of file and list. A sheet node selects
// its file, a node of the classic library brings the classic list back, and other nodes change
// nothing. Without a root there are no sheets to switch to or from, so it returns at once.
void TSheetBrowser::CurrentNodeChanged(QTreeWidgetItem* node)
{
    QTreeWidgetItem* root = RootNode();
    if (node == nullptr || root == nullptr) {
        return;
    }
    if (node == root || node->parent() == root) {
        // The root stands for no single file, hence -1.
        const int file = node == root ? -1 : root->indexOfChild(node);
        if (!FActive)
            FLib.SelectFile(-1); // coming back to a file starts at its first machine
        // The file is selected before the list is shown and filled, so that the list never fills
        // from the file chosen before.
        FLib.SelectFile(file);
        SetActive(true);
        FillList();
    } else if (node == F.Controls().TV->topLevelItem(0) ||
               node->parent() == F.Controls().TV->topLevelItem(0)) {
        // The classic library's nodes bring its list back; the condition set and the graph
        // nodes keep whichever list is shown.
        SetActive(false);
    }
}

void TSheetBrowser::SetActive(bool active)
{
    // Moving between two sheet nodes, or two classic ones, must not swap the lists or refresh the
    // classic one again.
    if (active == FActive)
        return;
    FActive = active;
    if (active) {
        const QList<int> sizes = F.Controls().Splitter1->sizes();
        F.Controls().LV->hide();
        List->show();
        F.Controls().Splitter1->setSizes(sizes);
    } else {
        List->hide();
        F.Controls().LV->show();
        F.BrowserRefresh(0);
    }
}

// ---- find by name

bool TSheetBrowser::FindNextByName()
{
    const auto found = FLib.FindNextByName();
    // Without a match the view stays where it is and false goes back to the caller.
    if (found)
        ShowMachine(found->first, found->second);
    return found.has_value();
}

// ---- menus

void TSheetBrowser::AddMenu(QMenu* fileMenu)
{
    FMenu = fileMenu->addMenu(U("ｽﾍﾟｯｸ表(&T)"));
    // Ties a caption to a member function. The lambda also drops the checked flag that triggered
    // carries, which the handlers do not take. The action's data holds its help topic, so
    // QuickEntry's is overwritten below with a topic of its own.
    auto add = [this](const char* caption, void (TSheetBrowser::*handler)()) {
        QAction* action = FMenu->addAction(U(caption));
        action->setData(HelpTopic::Sheets);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    FOpen = add("開いて追加(&O)...", &TSheetBrowser::OpenFiles);
    FCreate = add("新規で追加(&N)...", &TSheetBrowser::CreateFile);
    FSaveAs = add("別名保存して追加(&A)...", &TSheetBrowser::SaveFileAs);
    FRemove = add("ﾗｲﾌﾞﾗﾘから削除(&D)", &TSheetBrowser::RemoveFile);
    FMenu->addSeparator();
    FNew = add("機種を新規作成(&C)...", &TSheetBrowser::NewMachine);
    FQuick = add("かんたん入力で新規作成(&Q)...", &TSheetBrowser::QuickEntry);
    FQuick->setData(HelpTopic::QuickEntry);
    FEdit = add("機種を編集(&E)...", &TSheetBrowser::EditMachine);
    FDelete = add("機種を削除(&X)", &TSheetBrowser::DeleteMachine);
    // The states are worked out again each time the menu opens, because the selection may have
    // changed since the last time.
    connect(FMenu, &QMenu::aboutToShow, this, [this] { EnableMenus(); });
    FMenu->menuAction()->setData(HelpTopic::Sheets);
    AddPopups();
}

void TSheetBrowser::AddPopups()
{
    // Worded as the library files' pop-up menu is; every item applies to the node clicked.
    auto add = [this](QMenu* menu, const char* caption, void (TSheetBrowser::*handler)()) {
        QAction* action = menu->addAction(U(caption));
        action->setData(HelpTopic::Sheets);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    FilePopup = new QMenu(&F);
    add(FilePopup, "別名保存して追加...", &TSheetBrowser::SaveFileAs);
    FilePopup->addSeparator();
    add(FilePopup, "ﾗｲﾌﾞﾗﾘから削除", &TSheetBrowser::RemoveFile);
    FilePopup->addSeparator();
    add(FilePopup, "機種を新規作成...", &TSheetBrowser::NewMachine);
    add(FilePopup, "かんたん入力で新規作成...", &TSheetBrowser::QuickEntry);
    RootPopup = new QMenu(&F);
    add(RootPopup, "開いて追加...", &TSheetBrowser::OpenFiles);
    add(RootPopup, "新規で追加...", &TSheetBrowser::CreateFile);
}

// Shows the pop-up menu for a sheet node. False means that the node is not one of the sheets', so
// the caller may show a menu of its own.
bool TSheetBrowser::NodePopup(QTreeWidgetItem* node, const QPoint& global)
{
    QTreeWidgetItem* root = RootNode();
    if (root == nullptr || node == nullptr || (node != root && node->parent() != root))
        return false;
    // The commands act on the library's current file and are not told which node was clicked.
    // Making the node current first sends its file through CurrentNodeChanged into FLib; otherwise
    // the menu would work on the file selected before.
    F.Controls().TV->setCurrentItem(node);
    (node == root ? RootPopup : FilePopup)->popup(global);
    return true;
}

void TSheetBrowser::EnableMenus()
{
    // False on the root node too, where the sheet list is shown but no file is chosen to add to,
    // save or remove.
    const bool file = FActive && FLib.CurrentFile() >= 0;
    FSaveAs->setEnabled(file);
    FRemove->setEnabled(file);
    FNew->setEnabled(file);
    FQuick->setEnabled(file);
    FEdit->setEnabled(file && Selected() != nullptr);
    FDelete->setEnabled(file && Selected() != nullptr);
    // With the classic list in sight only the sheets' own actions are set here, and the shared
    // commands are left as they are.
    if (!FActive)
        return;
    // The classic commands act on the classic list, which is out of sight. The search goes
    // through the sheets too.
    for (QAction* a :
         {F.Controls().CloneMenu, F.Controls().SelectAll, F.Controls().AnotherMenu,
          F.Controls().DeleLibMenu, F.Controls().MoveUpMenu, F.Controls().MoveBelowMenu})
        a->setEnabled(false);
    // The shared edit commands copy the state of the sheets' own actions, so those have to be set
    // first, as above.
    F.Controls().CutMenu->setEnabled(FDelete->isEnabled());
    F.Controls().CopyMenu->setEnabled(FDelete->isEnabled());
    F.Controls().PasteMenu->setEnabled(file && Ui().ClipboardHasText());
    F.Controls().Undo1->setEnabled(CanUndo());
    F.Controls().SearchMenu->setEnabled(true);
    F.Controls().FindNext->setEnabled(true);
    F.Controls().UpdateDataMenu->setEnabled(FEdit->isEnabled());
    F.Controls().DeleteDataMenu->setEnabled(FDelete->isEnabled());
    F.Controls().AddDataMenu->setEnabled(FNew->isEnabled());
}

// Graphs and calculators need a selected machine. While the classic list is in sight the tool menu
// is left untouched.
void TSheetBrowser::EnableToolMenu()
{
    if (!FActive)
        return;
    const bool machine = Selected() != nullptr;
    for (QAction* a : {F.Controls().GraphMenu, F.Controls().Graph2Menu, F.Controls().Graph3Menu,
                       F.Controls().JikyuMenu, F.Controls().OneTimeMenu, F.Controls().HamariMenu,
                       F.Controls().doubleborder, F.Controls().DailyMenu})
        a->setEnabled(machine);
    // A box of balls lost before a hit is a classic machine's figure.
    F.Controls().HakoMenu->setEnabled(false);
}

// ---- file commands

static FileDialogOptions SheetDialog(const char* title, const QString& folder)
{
    FileDialogOptions options;
    options.Title = U(title);
    options.Filter = U(SheetFilter);
    options.FilterIndex = FileFilterIndex;
    options.DefaultExt = QStringLiteral("toml");
    options.Folder = folder;
    return options;
}

void TSheetBrowser::OpenFiles()
{
    FileDialogOptions options = SheetDialog("ｽﾍﾟｯｸ表を開いて追加", F.DialogFolder());
    options.MultiSelect = true;
    options.MustExist = true;
    const QStringList files = Ui().OpenFiles(&F, options);
    if (!files.isEmpty())
        AddFiles(files);
}

void TSheetBrowser::AddFiles(const QStringList& files)
{
    std::vector<std::string> problems;
    // The index of the last file added. The tree is rebuilt once for the whole batch and shows
    // that file; -1 at the end means nothing new, so neither the tree nor the recovery file is
    // touched.
    int added = -1;
    for (const QString& file : files) {
        std::string path;
        // A path the library cannot take skips this file only, and the rest of the batch goes on.
        if (!LibraryPath(&F, file, path))
            continue;
        const TSheetLibrary::AddResult result = FLib.AddFile(path, problems);
        if (result == TSheetLibrary::AddResult::Added)
            added = FLib.FileCount() - 1;
        else if (result == TSheetLibrary::AddResult::Listed)
            ExplainListed(path);
    }
    if (added >= 0) {
        RebuildNodes(added);
        Changed();
    }
    ReportProblems(&F, problems);
}

void TSheetBrowser::CreateFile()
{
    FileDialogOptions options = SheetDialog("ｽﾍﾟｯｸ表を新規作成して追加", F.DialogFolder());
    options.FileName = U("新しいｽﾍﾟｯｸ表.toml");
    options.OverwritePrompt = true;
    const QString file = Ui().SaveFile(&F, options);
    std::string path;
    if (file.isEmpty() || !LibraryPath(&F, file, path))
        return;
    // Checked before the write: emptying a listed file on the disk would part it from the machines
    // the library still shows for it.
    if (FLib.IndexOfFile(path) >= 0) {
        Tell(&F, U("「%1」はすでにﾗｲﾌﾞﾗﾘにあります。").arg(file));
        return;
    }
    // The file is made at once, so the list never names a file that is not there; the user
    // confirmed replacing an existing one in the dialog.
    if (!SaveSheetFile(file.toStdString(), {})) {
        Tell(&F, U("%1 に書き込めません").arg(file));
        return;
    }
    // Two forms of one name are in use. SaveSheetFile was given the dialog's name as UTF-8, while
    // the library keeps the form LibraryPath made, the one Qs turns back for display.
    FLib.AddWrittenFile(path, {});
    RebuildNodes(FLib.FileCount() - 1);
    Changed();
}

void TSheetBrowser::SaveFileAs()
{
    const int current = FLib.CurrentFile();
    if (!FLib.HasFile(current))
        return;
    FileDialogOptions options = SheetDialog("ｽﾍﾟｯｸ表を別名保存して追加", F.DialogFolder());
    options.FileName = Qs(FLib.File(current).Path);
    options.OverwritePrompt = true;
    const QString file = Ui().SaveFile(&F, options);
    std::string path;
    if (file.isEmpty() || !LibraryPath(&F, file, path))
        return;
    // There are three cases. Another listed file is refused, since two entries would then claim
    // one file. The current file itself is simply saved. An unlisted path gets a copy that joins
    // the list, while the file it came from stays listed with its changes still unsaved.
    const int listed = FLib.IndexOfFile(path);
    if (listed >= 0 && listed != current) {
        Tell(&F, U("「%1」はﾗｲﾌﾞﾗﾘにある別のﾌｧｲﾙです。別の名前を選んでください。").arg(file));
        return;
    }
    if (listed == current) {
        // Saved under its own name (or another path to it): the file now holds what the
        // window shows.
        if (!FLib.SaveFile(current))
            Tell(&F, U("%1 に書き込めません").arg(file));
        return;
    }
    // A copy, because AddWrittenFile makes the list grow, and a reference into it might not
    // survive that.
    const std::vector<Sheet> machines = FLib.File(current).Machines;
    if (!SaveSheetFile(file.toStdString(), machines)) {
        Tell(&F, U("%1 に書き込めません").arg(file));
        return;
    }
    FLib.AddWrittenFile(path, machines);
    RebuildNodes(FLib.FileCount() - 1);
    Changed();
}

void TSheetBrowser::RemoveFile()
{
    const int current = FLib.CurrentFile();
    if (!FLib.HasFile(current))
        return;
    // Refers to the library's own entry, so it may not be used after FLib.RemoveFile below.
    const SheetFileEntry& file = FLib.File(current);
    if (file.Modified) {
        MsgResult answer = Ui().MessageBox(
            &F,
            U("「%1」は変更されています。保存してからﾗｲﾌﾞﾗﾘから削除しますか？").arg(Qs(file.Path)),
            U("変更の保存確認"), MsgIcon::Question, MsgButtons::YesNoCancel);
        if (answer == MsgResult::Cancel)
            return;
        // No falls through and drops the changes along with the entry. A save that fails stops the
        // removal, so the changes stay in the window.
        if (answer == MsgResult::Yes && !FLib.SaveFile(current)) {
            Tell(&F, U("%1 に書き込めません").arg(Qs(file.Path)));
            return;
        }
    }
    FLib.RemoveFile(current);
    // No file is chosen in place of the removed one. The root becomes current, or the classic list
    // returns if this was the last file.
    RebuildNodes(-1);
    FillList();
    Changed();
}

// ---- machine commands

void TSheetBrowser::MachinesChanged(int file)
{
    if (FLib.TakeCommentsNotice(file))
        Tell(&F, U("「%1」のｺﾒﾝﾄは、保存するときに失われます。").arg(Qs(FLib.File(file).Path)),
             MsgIcon::Information);
    // Another file's machines are not in the list, so only a change to the current file needs it
    // filled again.
    if (file == FLib.CurrentFile())
        FillList();
    Changed();
    EnableMenus();
}

// The way a finished sheet gets into a file, used by the full editor and the quick entry. An index
// of -1 stands for a new machine, any other index for the machine to replace. On a refusal the
// list stays as it is, no recovery write is scheduled, and `problem` tells the caller why.
bool TSheetBrowser::StoreMachine(int file, int index, const Sheet& sheet, std::string* problem)
{
    if (!FLib.StoreMachine(file, index, sheet, problem))
        return false;
    MachinesChanged(file);
    return true;
}

void TSheetBrowser::Undo()
{
    if (!CanUndo())
        return;
    FLib.Undo();
    FillList();
    Changed();
    EnableMenus();
}

void TSheetBrowser::RunEditor(const Sheet& start, int index, const QString& caption)
{
    // Taken once before the editor opens, so every retry goes to the same file.
    const int file = FLib.CurrentFile();
    Sheet sheet = start;
    // A sheet the file cannot take (another machine has its name) brings the editor back with
    // everything the user typed.
    for (;;) {
        // Each round makes a new editor from `sheet`, which after a refusal holds the last result.
        // The index stays the same, so a retry still replaces the machine it began with, or still
        // adds one for -1.
        TSheetEditor editor(sheet, F.PFile()->Conditions(), Rules(), &F, F.FontSize(),
                            F.HeldShare());
        editor.setWindowTitle(caption);
        // F1 opens the sheets' topic, not the main window's the editor would inherit.
        SetHelpTopic(&editor, HelpTopic::Sheets);
        if (editor.exec() != QDialog::Accepted)
            return;
        sheet = editor.Result();
        std::string problem;
        if (StoreMachine(file, index, sheet, &problem))
            return;
        Tell(&F, U("「%1」: %2").arg(QString::fromStdString(sheet.Name), U(problem.c_str())));
    }
}

void TSheetBrowser::NewMachine()
{
    if (!FLib.HasFile(FLib.CurrentFile()))
        return;
    RunEditor(NewSheetTemplate(), -1, U("ｽﾍﾟｯｸ表の新規作成"));
}

void TSheetBrowser::QuickEntry()
{
    const int file = FLib.CurrentFile();
    if (!FLib.HasFile(file))
        return;
    // One dialog serves all the rounds, unlike in RunEditor. Its fields keep their contents
    // between two calls of exec, so nothing has to be put back.
    TQuickEntry dialog(F.PFile()->Conditions(), Rules(), F.FontSize(), &F);
    // A name the file already has brings the dialog back with everything typed.
    while (dialog.exec() == QDialog::Accepted) {
        std::string problem;
        if (StoreMachine(file, -1, dialog.Result(), &problem))
            return;
        Tell(&F,
             U("「%1」: %2").arg(QString::fromStdString(dialog.Result().Name), U(problem.c_str())));
    }
}

void TSheetBrowser::EditMachine()
{
    const Sheet* sheet = Selected();
    if (sheet == nullptr)
        return;
    RunEditor(*sheet, FLib.CurrentMachine(), QString::fromStdString(sheet->Name) + U(" の編集"));
}

void TSheetBrowser::DeleteMachine()
{
    const Sheet* sheet = Selected();
    if (sheet == nullptr)
        return;
    MsgResult answer = Ui().MessageBox(
        &F,
        U("「%1」を削除しますか？\n（ﾌｧｲﾙからは、終了時に保存を選んだときに消えます）")
            .arg(QString::fromStdString(sheet->Name)),
        AppTitle(), MsgIcon::Question, MsgButtons::YesNo);
    if (answer != MsgResult::Yes)
        return;
    // Beyond this point `sheet` may refer to a machine that is gone, so it must not be read again.
    FLib.DeleteMachine(FLib.CurrentFile(), FLib.CurrentMachine());
    MachinesChanged(FLib.CurrentFile());
}

void TSheetBrowser::CopyMachine()
{
    // The clipboard gets the text form of a sheet file, which is what PasteMachines parses, so a
    // machine can go from one file to another by copy and paste.
    if (const Sheet* sheet = Selected())
        Ui().SetClipboardText(QString::fromStdString(WriteSheetText({*sheet})));
}

void TSheetBrowser::CutMachine()
{
    if (Selected() == nullptr)
        return;
    // The copy has to come before the deletion, which takes away the machine it reads. Unlike
    // DeleteMachine, no question is asked.
    CopyMachine();
    FLib.DeleteMachine(FLib.CurrentFile(), FLib.CurrentMachine());
    MachinesChanged(FLib.CurrentFile());
}

void TSheetBrowser::PasteMachines()
{
    const int file = FLib.CurrentFile();
    if (!FLib.HasFile(file))
        return;
    SheetFileContents contents = ParseSheetText(Ui().ClipboardText().toStdString());
    std::vector<std::string> problems;
    // The problems are worded like those of a file, with the clipboard named where the file name
    // would stand, so that ReportProblems can show them unchanged.
    for (const SheetFileProblem& problem : contents.Problems)
        problems.push_back(FormatSheetProblem(
            U("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ").toStdString(),
            {problem.Line, problem.Column, ShownText(problem.Message, TextCode::Utf8)}));
    if (contents.Machines.empty()) {
        // Any other text (a classic machine's line, nothing) is no sheet machine: it says so
        // and changes nothing.
        if (problems.empty())
            Tell(&F, U("ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｽﾍﾟｯｸ表の機種がありません。"), MsgIcon::None);
        else
            ReportProblems(&F, problems);
        return;
    }
    // The machines that could be read are added even if others in the text could not, and the
    // problems are shown afterwards. The vector is moved from here, so it may not be used below.
    FLib.AddMachines(file, std::move(contents.Machines));
    MachinesChanged(file);
    ReportProblems(&F, problems);
}

// ---- graphs and calculators

bool TSheetBrowser::Guard() const
{
    return F.MachineGuard();
}

std::vector<double> TSheetBrowser::GraphSennens(int kind) const
{
    const double s = F.PFile()->Conditions().Sennen;
    if (kind != SheetGraph::WageBySpins)
        return {s};
    // Five passes around the set's spins, two apart, none below one spin.
    std::vector<double> sennens;
    // A set of 18 spins gives 14, 16, 18, 20 and 22. A set of 3 gives 1, 3, 5 and 7, since -1 is
    // below one spin.
    for (double d : {-4.0, -2.0, 0.0, 2.0, 4.0})
        if (s + d >= 1)
            sennens.push_back(s + d);
    return sennens;
}

namespace
{

// The play's last slots of the play-time passes, as the classic graph's: the set's, four
// earlier and four later, none before the play's first slot and none after closing time.
std::vector<int32_t> PlayEnds(const ConditionSet& set)
{
    std::vector<int32_t> ends;
    const int64_t last = FindLastOpenSlot(set);
    for (int64_t d = -4; d <= 4; ++d) {
        // Added in 64 bits, so a play end near the 32-bit limit cannot overflow. With a start of
        // 0, an end of 2 and a last open slot of 4, the ends are 0, 1, 2, 3 and 4. The list is
        // empty if no end fits, which Graph checks before it simulates.
        const int64_t end = int64_t(set.PlayEnd) + d;
        if (end >= set.PlayStart && end <= last)
            ends.push_back(static_cast<int32_t>(end));
    }
    return ends;
}

// One pass per play end at the set's spins, each on a thread of its own, all with one seed.
std::vector<SheetPassResult> PlayTimePasses(const SheetSimulationInputs& inputs,
                                            const std::vector<int32_t>& ends, uint32_t seed,
                                            const std::atomic<bool>* stop)
{
    std::vector<std::future<SheetPassResult>> running;
    for (int32_t end : ends) {
        SheetSimulationInputs pass = inputs;
        pass.Set.PlayEnd = end;
        // The inputs are captured by copy, because `pass` ends with this turn of the loop while
        // the thread goes on.
        running.push_back(std::async(std::launch::async, [pass, seed, stop] {
            return SimulateSheetPass(pass, pass.Set.Sennen, seed, false, stop);
        }));
    }
    std::vector<SheetPassResult> passes;
    // Collected in the order of launch and not of finishing, so passes[i] belongs to ends[i];
    // SimulatedChart relies on that when it pairs passes with hours. An exception thrown in a pass
    // comes out of get here.
    for (auto& pass : running)
        passes.push_back(pass.get());
    return passes;
}

} // namespace

// Runs the passes a chart needs and leaves them in `passes`. The inputs are copies of the machine,
// the conditions and the rules, taken before the work starts. False makes Graph return without a
// chart or a message.
bool TSheetBrowser::SimulatePasses(const Sheet& sheet, int kind,
                                   std::vector<SheetPassResult>& passes) const
{
    SheetSimulationInputs inputs;
    inputs.Machine = sheet;
    inputs.Set = F.PFile()->Conditions();
    inputs.Rules = Rules();
    inputs.Days = F.SimulationDays();
    const std::vector<double> sennens = GraphSennens(kind);
    // Seeded from the clock, as the classic runs are.
    const auto seed =
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return TProgressBox::Run(
        &F, QString::fromStdString(sheet.Name), U("ｼﾐｭﾚｰｼｮﾝしています..."),
        [&](TWorkControl& control) {
            // The stop flag goes down into the passes themselves, so that a cancelled run need not
            // wait for all the days to be played. The daily results are the one kind that asks
            // SimulateSheetPasses for more than the wage curves do.
            passes = kind == SheetGraph::WageByPlayTime
                         ? PlayTimePasses(inputs, PlayEnds(inputs.Set), seed, &control.Stop())
                         : SimulateSheetPasses(inputs, sennens, seed, 0,
                                               kind == SheetGraph::DailyResults, &control.Stop());
        });
}

namespace
{

// A chart of a sheet, the title of its window and the figures beside it (if any).
struct SheetChart {
    QChart* Chart = nullptr;
    QString Title;
    std::optional<FigureTable> Figures;
};

// The ceiling picture; no chart for a machine without a ceiling.
SheetChart CeilingChart(const Sheet& sheet, const SheetMoney& money)
{
    const SheetTheory theory = ComputeSheetTheory(sheet, money);
    // The empty chart returned here has a null Chart, which Graph turns into the message that the
    // machine has no ceiling.
    if (!theory.Ceiling)
        return {};
    return {NewCeilingChart(*theory.Ceiling),
            QString::fromStdString(sheet.Name) + U(" の遊ﾀｲﾑ期待値"),
            CeilingFigureTable(*theory.Ceiling)};
}

// The wage curve of the passes, the wage against the play time, or the daily results of the
// one pass.
SheetChart SimulatedChart(const Sheet& sheet, const SheetMoney& money, const ConditionSet& set,
                          int kind, const std::vector<SheetPassResult>& passes)
{
    const QString name = QString::fromStdString(sheet.Name);
    if (kind == SheetGraph::WageBySpins)
        return {NewSheetWageChart(sheet, money, passes), name + U(" の回転数と時給"), {}};
    if (kind == SheetGraph::WageByPlayTime) {
        std::vector<double> hours;
        // PlayEnds gives the same list SimulatePasses ran on as long as the set has not changed in
        // between, so hours[i] fits passes[i]. The first and the last slot both count: from 10 to
        // 17 makes 8.
        for (int32_t end : PlayEnds(set))
            hours.push_back(end - set.PlayStart + 1);
        return {NewSheetPlayTimeChart(sheet, passes, hours), name + U(" のﾌﾟﾚｰ時間と時給"), {}};
    }
    // The daily results use the first pass alone. There is always one, since GraphSennens gives a
    // single spin count for this kind.
    std::vector<double> results;
    for (const SheetDay& day : passes.front().Days)
        results.push_back(day.Result);
    return {NewDailyResultChart(results, passes.front().Summary), name + U(" の1日の収支"),
            DayRiskTable(passes.front().Summary)};
}

// The share of a simulated play is what the play produced; the rest of its balls are bought as
// the hall sells them, replayed (up to the day's cap) where it replays.
std::string SimulatedShareTerm(const HallRules& rules)
{
    return "持ち玉比率はシミュレーション値" +
           (rules.Replay ? " (残りは" + ReplayTerm(rules) + ")" : std::string());
}

} // namespace

// Leads from a menu choice to a chart window: check, compute, then show. The ceiling chart is
// computed directly from the theory, while the other kinds need a simulation first. A calculation
// error ends in a message instead of a window.
void TSheetBrowser::Graph(int kind)
{
    if (!Guard())
        return;
    // Guard must have turned the call away if no machine is selected, since the pointer is not
    // checked here. The copy keeps the chart independent of the library while the simulation runs.
    const Sheet sheet = *Selected();
    const SheetMoney money = Money();
    const ConditionSet& set = F.PFile()->Conditions();
    // Asked before the simulation, because without a play end there would be no pass to run and no
    // point to draw.
    if (kind == SheetGraph::WageByPlayTime && PlayEnds(set).empty()) {
        Tell(&F, U("ﾌﾟﾚｰ時間が営業時間の外にあります。"));
        return;
    }
    SheetChart chart;
    try {
        std::vector<SheetPassResult> passes;
        if (kind == SheetGraph::Ceiling)
            chart = CeilingChart(sheet, money);
        else if (SimulatePasses(sheet, kind, passes))
            chart = SimulatedChart(sheet, money, set, kind, passes);
        else
            return;
    } catch (const ECalculationError& error) {
        Tell(&F, Qs(error.Message));
        return;
    }
    if (chart.Chart == nullptr) {
        Tell(&F, U("この機種には遊ﾀｲﾑ（天井）がありません。"), MsgIcon::None);
        return;
    }
    ShowSheetChart(chart.Chart, chart.Title, kind, chart.Figures);
}

void TSheetBrowser::ShowSheetChart(QChart* chart, const QString& title, int kind,
                                   const std::optional<FigureTable>& figures)
{
    // The hall as players say it; the share is the one the simulated play produced (the
    // wage curves and the daily results) or the chosen one, which the ceiling is taken at.
    const HallRules rules = Rules();
    AddConditionsLine(chart, QString::fromStdString(TermsLine(
                                 HallText(F.PFile()->Conditions(), rules), rules,
                                 kind == SheetGraph::Ceiling ? SheetShareTerm(F.HeldShare(), rules)
                                                             : SimulatedShareTerm(rules))));
    // A window of its own, so that machines can be looked at side by side.
    auto* window = new TSheetChartWindow(chart, title, &F);
    SetHelpTopic(window, kind == SheetGraph::DailyResults     ? HelpTopic::DayRisk
                         : kind == SheetGraph::WageByPlayTime ? HelpTopic::GraphPlayTime
                                                              : HelpTopic::Sheets);
    // Only the ceiling and the daily results bring a table, so two file names are enough.
    if (figures)
        window->SetTable(*figures, QLatin1StringView(kind == SheetGraph::Ceiling ? "ceiling.csv"
                                                                                 : "dayRisk.csv"));
    ShowChartWindow(window);
}

void TSheetBrowser::WageBox()
{
    if (!Guard())
        return;
    const Sheet& sheet = *Selected();
    const ConditionSet& set = F.PFile()->Conditions();
    // The proposal is rounded to one decimal. If the user accepts it unchanged, the figures are
    // for the number shown: a set of 17.83 is computed as 17.8.
    QString answer = QString::fromStdString(Format("%0.1f", set.Sennen));
    double sennen = 0;
    // The check also stores the number it reads in `sennen`. After a true return that is the
    // accepted value, already within the range the refusal text names.
    if (!AskValue(&F, U("回転数から時給を計算"), U("千円あたりの回転数を入力して下さい。"), answer,
                  U("回転数は 0 より大きく 1000 以下の数で入力して下さい。"),
                  [&sennen](const QString& text) {
                      return TryReadTypedFloat(text.toStdString(), sennen) && sennen > 0 &&
                             sennen <= 1000;
                  }))
        return;
    const SheetFigures figures = ComputeSheetFigures(sheet, Money(sennen));
    if (!figures.Theory) {
        Tell(&F, QString::fromStdString(figures.Problem));
        return;
    }
    const SheetTheory& t = *figures.Theory;
    QStringList text;
    text << QString::fromStdString(sheet.Name) << QString();
    const HallRules rules = Rules();
    text << U("千円あたり %1回転、%2")
                .arg(QString::fromStdString(Format("%0.1f", sennen)),
                     QString::fromStdString(HallText(set, rules)));
    // The share is read from the theory's own money, so the text names the one the figures were
    // computed at.
    text << QString::fromStdString(SheetShareTerm(t.Money.Moti, rules));
    text << U("時給: %1").arg(Yen(t.Wage.HourlyWage));
    text << U("回転単価: %1").arg(QString::fromStdString(Format("%+0.2f円", t.Wage.NetPerSpin)));
    text << U("1時間の回転数: %1")
                .arg(QString::fromStdString(Format("%0.0f回", t.Wage.SpinsPerHour)));
    text << U("平均連ﾁｬﾝ: %1")
                .arg(QString::fromStdString(Format("%0.2f回", t.MeanJackpotsPerBaseJackpot)));
    // The lines for entry, continuation and balls per first hit appear only for machines that have
    // such a figure; a missing one is left out and not shown as 0.
    if (figures.Entry)
        text << U("RUSH突入: %1")
                    .arg(QString::fromStdString(Format("%0.1f%%", *figures.Entry * 100)));
    if (figures.Continuation)
        text << U("RUSH継続率: %1")
                    .arg(QString::fromStdString(Format("%0.1f%%", *figures.Continuation * 100)));
    if (t.BallsPerFirstHit)
        text << U("初当り1回の期待出玉: %1")
                    .arg(QString::fromStdString(Format("%0.0f玉", *t.BallsPerFirstHit)));
    // With replay the theory's border at share 0 is the replay border, and is called so.
    text << (rules.Replay ? U("ﾎﾞｰﾀﾞｰ(貯玉再プレイ): %1") : U("ﾎﾞｰﾀﾞｰ(現金): %1"))
                .arg(SpinsText(t.Borders[0].Cash));
    // With a share of 0 this would only repeat the line above. Otherwise it lies between the
    // border for bought balls and the one for held balls, according to the share.
    if (t.Money.Moti > 0)
        text << U("ﾎﾞｰﾀﾞｰ(%1): %2")
                    .arg(QString::fromStdString(SheetShareTerm(t.Money.Moti, rules)),
                         SpinsText(
                             BorderAtShare(t.Borders[0].Cash, t.Borders[0].Held, t.Money.Moti)));
    // 等価 means that balls are exchanged at the price they are lent for, so the lending rate is
    // passed here and the hall's own exchange terms are left out.
    text << U("等価ﾎﾞｰﾀﾞｰ: %1").arg(SpinsText(BorderList(BallsPerSpin(t), rules.Lend, 0)[0].Cash));
    Ui().MessageBox(&F, text.join(u'\n'), AppTitle(), MsgIcon::None, MsgButtons::Ok);
}

void TSheetBrowser::BorderBox()
{
    if (!Guard())
        return;
    const Sheet& sheet = *Selected();
    const SheetFigures figures = ComputeSheetFigures(sheet, Money());
    if (!figures.Theory) {
        Tell(&F, QString::fromStdString(figures.Problem));
        return;
    }
    const ConditionSet& set = F.PFile()->Conditions();
    const HallRules rules = Rules();
    QStringList text;
    text << QString::fromStdString(sheet.Name) << QString();
    text << QString::fromStdString(HallText(set, rules));
    text << QString();
    // The share comes from the theory's money again, so the table is drawn for the same share the
    // theory was computed with.
    text << QString::fromStdString(BorderTableText(BorderTable(BallsPerSpin(*figures.Theory), set,
                                                               rules, figures.Theory->Money.Moti)))
                .trimmed();
    Ui().MessageBox(&F, text.join(u'\n'), U("ﾎﾞｰﾀﾞｰ回転数（千円あたり）"), MsgIcon::None,
                    MsgButtons::Ok);
}

void TSheetBrowser::HamariBox()
{
    if (!Guard())
        return;
    const Sheet& sheet = *Selected();
    // The base state is found by its name. The cast needs that search to succeed, so a sheet has
    // to name one of its own states as its base.
    const SheetState& base = sheet.States[static_cast<size_t>(sheet.StateIndex(sheet.Base))];
    // Proposes three times the odds as a round starting point: 1/319.7 gives 959.1, shown as 959.
    QString answer = QString::number(std::lround(base.Odds * 3));
    int n = 0;
    if (!AskValue(&F, U("ﾊﾏﾘ確率の計算"), U("ﾊﾏﾘ回数を入力して下さい。"), answer,
                  U("ﾊﾏﾘ回数は 1 以上の整数で入力して下さい。"), [&n](const QString& text) {
                      return TryReadTypedInt(text.toStdString(), n) && n >= 1 && n <= 10000000;
                  }))
        return;
    // The chance of n misses in a row, each with probability 1 - 1/odds. For 1/319.7 and 959 spins
    // it is about 0.0496, shown as 4.96%.
    const double p = std::pow(1 - 1 / base.Odds, n);
    QString text = U("通常時 1/%1 で %2回以上ﾊﾏる確率は %3% です。")
                       .arg(QString::fromStdString(Format("%0.1f", base.Odds)))
                       .arg(n)
                       .arg(QString::fromStdString(Format("%0.2f", p * 100)));
    // The figure above takes the normal odds for all n spins. When n reaches the ceiling, the
    // added line tells at which spin the machine leaves that state.
    if (base.Ceiling && n >= base.Ceiling->Spins)
        text += U("\n（%1回転で遊ﾀｲﾑに入ります）").arg(base.Ceiling->Spins);
    Ui().MessageBox(&F, text, AppTitle(), MsgIcon::None, MsgButtons::Ok);
}
