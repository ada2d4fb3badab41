// The main window's creation, first showing and close, and its settings.
#include "ui/main/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/LibraryList.h"
#include "app/SettingsSchema.h"
#include "app/SettingsValues.h"
#include "platform/ConvertError.h"
#include "platform/FreeMemory.h"
#include "platform/TIniFile.h"
#include "platform/NumberText.h"
#include "platform/ShownText.h"
#include "ui/main/StatusPanels.h"
#include "ui/sheets/TSheetBrowser.h"
#include "ui/main/TRecovery.h"
#include "ui/editors/ConditionEditor.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TAppKeyFilter.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

// The thirteen integer keys of section "size", in the order they are read and written.
enum SizeKey {
    KeyFontSize,
    KeyGraph,
    KeyFWidth,
    KeyFHeight,
    KeyTVWidth,
    KeyTVHeight,
    KeyLVcol,
    KeyLVcol2,
    KeyLVcol3,
    KeyLibNo,
    KeyfLeft,
    KeyfTop,
    KeySimDays,
    SizeKeyCount
};
// The keys in that order (the settings schema's).
constexpr const Settings::IntKey* SizeKeys[SizeKeyCount] = {
    &Settings::FontSize,       &Settings::GraphSize,   &Settings::WindowWidth,
    &Settings::WindowHeight,   &Settings::TreeWidth,   &Settings::TreeHeight,
    &Settings::ListColumn1,    &Settings::ListColumn2, &Settings::ListColumn3,
    &Settings::LibraryNumber,  &Settings::WindowLeft,  &Settings::WindowTop,
    &Settings::SimulationDays,
};

} // namespace

// The pictures and help pages live in the window library, which the program and the window
// tests link statically; registering them here makes them present wherever a TForm1 is.
static void InitResources()
{
    Q_INIT_RESOURCE(resources);
}

TForm1::TForm1(const std::string& settingsPath, QWidget* parent)
    : QMainWindow(parent), FSettingsPath(settingsPath)
{
    InitResources();
    FPFile = std::make_unique<TPFile>(FSettingsPath);
    FGraphMode = GraphMode::Report;
    setWindowTitle(AppTitle());
    setWindowIcon(QIcon(QStringLiteral(":/icons/tessaryn.png")));
    SetHelpTopic(this, HelpTopic::MainWindow);
    // F1 and the window's own keys reach it from whichever widget has the focus.
    InstallAppKeyFilter();
    CreateControls();
    CreateMenus();
    ApplyFontSize(FFontSize);
    Form3 = new TForm3(this);
    FRecovery = new TRecovery(*this);
}

TForm1::~TForm1()
{
    // The controls are taken down by the window's base, after this body and after the members
    // it holds (the library): a view signals as it goes (the list drops its model and so its
    // selection, the tree its items). No handler of the window, of its sheet browser or of its
    // recovery may run on a window that is half gone, so none stays connected to them.
    const QObject* const handlers[] = {this, Sheets, FRecovery};
    for (QObject* sender : findChildren<QObject*>())
        for (const QObject* receiver : handlers)
            if (receiver != nullptr)
                QObject::disconnect(sender, nullptr, receiver, nullptr);
    // The list reads the library's lines when it lays out its rows, which it may do as it is
    // hidden: it lets go of them before the library goes.
    LV->ShowLines(nullptr, -1);
}

void TForm1::CreateControls()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    TV = new QTreeWidget(Splitter1);
    TV->setHeaderHidden(true);
    TV->setIndentation(40);
    TV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV->setSelectionMode(QAbstractItemView::SingleSelection);
    TV->setIconSize(QSize(16, 16));

    LV = new TMachineList(Splitter1);
    LV->header()->setStretchLastSection(false);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setHandleWidth(6);
    Splitter1->setStretchFactor(1, 1);

    Sheets = new TSheetBrowser(*this);
    HintStatus = new TStatusPanels(central);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(HintStatus);
    setCentralWidget(central);

    // The window sees mouse presses and keys on its controls before they act on them.
    TV->viewport()->installEventFilter(this);
    TV->installEventFilter(this);
    LV->viewport()->installEventFilter(this);
    LV->installEventFilter(this);
    connect(LV, &TMachineList::doubleClicked, this, [this] { LVDblClick(); });
    // Keys the list handles on its own (Home, End, typing a name) select a row too: keep the
    // current machine on it, so the commands act on the machine the user sees selected.
    connect(LV, &TMachineList::itemSelectionChanged, this, [this] {
        if (SelectedRowCount() == 1 && FirstSelectedLine() != FPFile->CurrentRecord())
            FPFile->SelectMachine(FPFile->CurrentFile(), FirstSelectedLine());
    });
    connect(HintStatus, &TStatusPanels::Pressed, this,
            [this](Qt::MouseButton button, int x) { HintStatusMouseDown(button, x); });
}

void TForm1::ApplyFontSize(int size)
{
    FFontSize = size;
    QFont font(WindowFontFamily, size);
    SetFontSizeSetting(size);
    TV->setFont(font);
    LV->setFont(font);
    // The sheet machines' list stands in the classic list's place and reads the same.
    Sheets->List->setFont(font);
    HintStatus->setFont(font);
    emit FontSizeChanged(size);
}

QRect TForm1::WindowPlace(QRect place) const
{
    // The window's place is its client area, written and read alike: the frame is known only
    // once the desktop has decorated the window, and counting it at one end only moved the
    // window by the title bar's height at every start.
    if (!QGuiApplication::screens().isEmpty()) {
        const QScreen* screen = QGuiApplication::screenAt(place.topLeft() + QPoint(40, 10));
        if (screen == nullptr || place.width() <= 0 || place.height() <= 0) {
            // Off every screen (a screen since removed, a hand-edited file): the defaults.
            place = QRect(Settings::WindowLeft.Default, Settings::WindowTop.Default,
                          Settings::WindowWidth.Default, Settings::WindowHeight.Default);
        } else {
            // Larger than its screen: fitted to it, and moved so that it is seen whole, with
            // the frame as far as the desktop has told it.
            const QMargins frame(geometry().left() - frameGeometry().left(),
                                 geometry().top() - frameGeometry().top(),
                                 frameGeometry().right() - geometry().right(),
                                 frameGeometry().bottom() - geometry().bottom());
            const QRect room = screen->availableGeometry().marginsRemoved(frame);
            place.setSize(place.size().boundedTo(room.size()));
            if (place.right() > room.right())
                place.moveRight(room.right());
            if (place.bottom() > room.bottom())
                place.moveBottom(room.bottom());
        }
    }
    return place;
}

std::vector<TForm1::SkippedFileLines> TForm1::LoadLibraryList()
{
    // file0, file1, ... up to the first missing key.
    std::vector<SkippedFileLines> skipped;
    bool listChanged = false;
    for (const std::string& path :
         ReadFileList(FPFile->Settings(), Settings::ClassicFiles, FLibraryNumber)) {
        // A file that cannot be read (or is listed twice, or one too many) drops out of the
        // list if the user saves at close.
        if (!LoadMachineFile(path))
            listChanged = true;
        else if (!FPFile->LastSkippedLines().empty())
            skipped.push_back({path, FPFile->LastSkippedLines()});
    }
    // Loading a file clears the mark, so it is set once all are read: a missing file early in
    // the list must still bring the save question.
    if (listChanged)
        FPFile->MarkModified();

    return skipped;
}

void TForm1::FormShow()
{
    FShown = true; // the settings are read once, at the first showing
    TIniFile& ini = FPFile->Settings();
    setWindowTitle(AppTitle());

    // Values the window cannot use (a hand-edited file) count as missing.
    int values[SizeKeyCount];
    for (int i = 0; i < SizeKeyCount; ++i) {
        const Settings::IntKey& key = *SizeKeys[i];
        values[i] = key.Usable(ini.ReadInteger(key.Section, key.Name, key.Default));
    }
    ApplyFontSize(values[KeyFontSize]);
    FGraphSize = values[KeyGraph];
    const QRect place = WindowPlace(
        QRect(values[KeyfLeft], values[KeyfTop], values[KeyFWidth], values[KeyFHeight]));
    setGeometry(place);
    // The tree fills the window's height, as the list does; only its width is the user's.
    int treeWidth = std::max(values[KeyTVWidth], 0);
    Splitter1->setSizes({treeWidth, std::max(place.width() - treeWidth - 16, 0)});
    LV->setColumnWidth(0, values[KeyLVcol]);
    LV->setColumnWidth(1, values[KeyLVcol2]);
    LV->setColumnWidth(2, values[KeyLVcol3]);
    FLibraryNumber = std::to_string(values[KeyLibNo]);
    FNextLibraryNumber = FLibraryNumber;
    FSimulationDays = values[KeySimDays];
    const Settings::IntKey& intervals = Settings::WageIntervals;
    FWageIntervals = ini.ReadInteger(intervals.Section, intervals.Name, intervals.Default) == 1;
    IntervalMenu->setChecked(FWageIntervals);
    LoadHeldShare(ini);

    const std::vector<SkippedFileLines> skipped = LoadLibraryList();
    FPFile->SetSearchText(ini.ReadString(Settings::SearchText.Section, Settings::SearchText.Name,
                                         Settings::SearchText.Default));
    FPFile->FindNextByName();

    Sheets->LoadSettings();
    BrowserRefresh(1);
    StatusRefresh();
    // The load's work memory is freed by now; the window keeps only the lines.
    ReleaseFreeMemory();
    // After the window has come up, so the message stands over a finished window.
    if (!skipped.empty())
        QTimer::singleShot(0, this, [this, skipped] { ReportSkippedLines(skipped); });
    if (!FPFile->LastLoadProblem().empty()) {
        const QString problem = Qs(FPFile->LastLoadProblem()) + U("。\n既定の条件を使います。");
        QTimer::singleShot(0, this, [this, problem] {
            Ui().MessageBox(this, problem, AppTitle(), MsgIcon::Warning, MsgButtons::Ok);
        });
    }
    QTimer::singleShot(0, FRecovery, &TRecovery::OfferRestore);
}

void TForm1::ReportSkippedLines(const std::vector<SkippedFileLines>& files)
{
    // A file can have thousands of bad lines; the first few tell the user what is wrong.
    constexpr size_t ShownPerFile = 10;
    // Many such files would make the box taller than the screen, hiding its OK button.
    constexpr qsizetype ShownLines = 24;
    QStringList text;
    int filesLeft = 0;
    for (const SkippedFileLines& file : files) {
        if (file.Lines.empty())
            continue;
        if (text.size() >= ShownLines) {
            ++filesLeft;
            continue;
        }
        text << QString();
        text << U("%1: %2行").arg(Qs(file.Path)).arg(file.Lines.size());
        for (size_t i = 0; i < file.Lines.size() && i < ShownPerFile; ++i)
            text << U("  %1行目: %2")
                        .arg(file.Lines[i].LineNumber)
                        .arg(Qs(ShownText(file.Lines[i].Reason, TextCode::Cp932)));
        if (file.Lines.size() > ShownPerFile)
            text << U("  ほか%1行").arg(file.Lines.size() - ShownPerFile);
    }
    if (text.isEmpty())
        return;
    if (filesLeft > 0)
        text << QString() << U("ほか%1ﾌｧｲﾙ").arg(filesLeft);
    text.prepend(U("次のﾌｧｲﾙで、機種ﾃﾞｰﾀとして読めない行を読み飛ばしました。\n"
                   "ﾗｲﾌﾞﾗﾘを保存すると、これらの行はﾌｧｲﾙから消えます。"));
    Ui().MessageBox(this, text.join(u'\n'), AppTitle(), MsgIcon::Warning, MsgButtons::Ok);
}

bool TForm1::FormCloseQuery()
{
    // A window that was never shown read no settings and no library: writing its defaults
    // would wipe the user's list.
    if (!FShown)
        return true;
    bool writeLibraryList = true;
    bool settingsSaved = false;
    if (FPFile->Modified() || Sheets->Modified()) {
        MsgResult answer =
            Ui().MessageBox(this, U("ﾃﾞｰﾀまたはﾗｲﾌﾞﾗﾘが、変更されています。保存しますか？"),
                            U("変更の保存確認"), MsgIcon::Question, MsgButtons::YesNoCancel);
        if (answer == MsgResult::Cancel)
            return false;
        if (answer == MsgResult::Yes) {
            if (!SaveChangedFiles(&settingsSaved))
                return false;
        } else {
            writeLibraryList = false;
        }
    }
    try {
        if (!settingsSaved)
            SaveSettings(writeLibraryList);
    } catch (const EWriteError& error) {
        // The machine files are written by now; the user learns the settings were not, and
        // the program still closes.
        Ui().MessageBox(this, Qs(error.Message), AppTitle(), MsgIcon::Error, MsgButtons::Ok);
    }
    return true;
}

void TForm1::SaveSettings(bool writeLibraryList)
{
    TIniFile& ini = FPFile->Settings();
    // One write of the file for the whole close.
    ini.BeginBatch();
    try {
        WriteSettingsKeys(ini, writeLibraryList);
    } catch (...) {
        ini.EndBatch();
        throw;
    }
    ini.EndBatch();
}

void TForm1::WriteSettingsKeys(TIniFile& ini, bool writeLibraryList)
{
    // The client area, as FormShow reads it; a maximised window keeps the place the user gave
    // it.
    QRect place = geometry();
    if (isMaximized() || isMinimized() || isFullScreen())
        place = normalGeometry();
    int values[SizeKeyCount];
    values[KeyFontSize] = FFontSize;
    values[KeyGraph] = FGraphSize;
    values[KeyFWidth] = place.width();
    values[KeyFHeight] = place.height();
    values[KeyTVWidth] = TV->width();
    values[KeyTVHeight] = TV->height();
    values[KeyLVcol] = LV->columnWidth(0);
    values[KeyLVcol2] = LV->columnWidth(1);
    values[KeyLVcol3] = LV->columnWidth(2);
    values[KeyLibNo] = StrToIntDef(FNextLibraryNumber, 0);
    values[KeyfLeft] = place.left();
    values[KeyfTop] = place.top();
    values[KeySimDays] = FSimulationDays;

    for (int i = 0; i < SizeKeyCount; ++i)
        ini.WriteInteger(SizeKeys[i]->Section, SizeKeys[i]->WriteName(), values[i]);
    if (writeLibraryList) {
        WriteFileList(ini, Settings::ClassicFiles, FLibraryNumber, FPFile->Paths());
        Sheets->SaveSettings(ini);
    }
    ini.WriteString(Settings::SearchText.Section, Settings::SearchText.Name,
                    FPFile->CurrentMachine().Name);
    // Written once the user has turned it on, so a classic settings file stays as it was.
    const Settings::IntKey& intervals = Settings::WageIntervals;
    if (FWageIntervals || ini.ValueExists(intervals.Section, intervals.Name))
        ini.WriteInteger(intervals.Section, intervals.Name, FWageIntervals ? 1 : 0);
    WriteFloatSetting(ini, Settings::HeldShare, FHeldShare);
}

bool TForm1::PreviewKey(int key, Qt::KeyboardModifiers modifiers)
{
    return FormKeyDown(key, modifiers);
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!FShown)
        FormShow();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (FClosed || FormCloseQuery()) {
        FClosed = true;
        // What was to be kept is on the disk now, or the user chose to drop it.
        if (FShown)
            FRecovery->Remove();
        event->accept();
    } else {
        event->ignore();
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == TV->viewport()) {
            TVMouseDown(mouse->button(), mouse->position().toPoint());
        } else if (watched == LV->viewport() && !FInListPress) {
            // The list's handler works on the selection the press has just made, so the
            // list takes the press first. A press beside the rows selects nothing, whichever
            // the button (the view would keep the selection for the right one).
            if (LV->itemAt(mouse->position().toPoint()) == nullptr &&
                !(mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
                LV->clearSelection();
            FInListPress = true;
            QCoreApplication::sendEvent(watched, event);
            FInListPress = false;
            LVMouseDown(mouse->button(), mouse->position().toPoint());
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu &&
               static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The Menu key: the pop-up menu of what is selected, as a right click on it opens.
        const bool tree = watched == TV || watched == TV->viewport();
        if (tree || watched == LV || watched == LV->viewport()) {
            KeyboardPopup(tree ? static_cast<QWidget*>(TV) : LV);
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(key->key(), key->modifiers()))
            return true;
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier &&
            (watched == TV || watched == LV)) {
            KeyboardPopup(static_cast<QWidget*>(watched));
            return true;
        }
        if (watched == TV && (Sheets->TreeKey(key->key()) || TVKeyDown(key->key())))
            return true;
        // Shift and Ctrl with the arrows keep the list's own range and extra selection.
        if (watched == LV && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) &&
            LVKeyDown(key->key()))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
