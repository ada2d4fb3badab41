// The main window's creation, menus and shortcuts, first showing and close.
#include "ui/Unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ConvertError.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "ui/StatusPanels.h"
#include "ui/Unit3.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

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
struct TSizeKey {
    const char* ReadName;
    const char* WriteName; // the file has always been read as "Simdays", written as "SimDays"
    int Default;
};
constexpr TSizeKey SizeKeys[SizeKeyCount] = {
    {"FontSize", "FontSize", 10}, {"Graph", "Graph", 7},       {"FWidth", "FWidth", 674},
    {"FHeight", "FHeight", 481},  {"TVWidth", "TVWidth", 349}, {"TVHeight", "TVHeight", 217},
    {"LVcol", "LVcol", 168},      {"LVcol2", "LVcol2", 150},   {"LVcol3", "LVcol3", 150},
    {"LibNo", "LibNo", 0},        {"fLeft", "fLeft", 80},      {"fTop", "fTop", 80},
    {"Simdays", "SimDays", 1000},
};

} // namespace

// The pictures and help pages live in the window library, which the program and the window
// tests link statically; registering them here makes them present wherever a TForm1 is.
static void InitResources()
{
    Q_INIT_RESOURCE(resources);
}

TForm1::TForm1(const std::string& settingsPath, QWidget* parent)
    : QMainWindow(parent), SettingsPath(settingsPath)
{
    InitResources();
    PFile = std::make_unique<TPFile>(SettingsPath);
    GraphMode = 0;
    setWindowTitle(AppTitle());
    setWindowIcon(QIcon(":/icons/tessaryn.png"));
    SetHelpTopic(this, HelpTopic::MainWindow);
    InstallHelpKey();
    CreateControls();
    CreateMenus();
    ApplyFontSize(FontSize);
    Form3 = new TForm3(this);
}

TForm1::~TForm1() = default;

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
        if (SelectedRowCount() == 1 && FirstSelectedRow() != PFile->CurrentRecord)
            PFile->SelectMachine(PFile->CurrentFile, FirstSelectedRow());
    });
    connect(HintStatus, &TStatusPanels::Pressed, this,
            [this](Qt::MouseButton button, int x) { HintStatusMouseDown(button, x); });
}

void TForm1::CreateMenus()
{
    // An item with a shortcut shows it in its caption; the key itself is a window shortcut
    // that runs the menu's enabling first and the item only if it is then enabled.
    auto item = [this](QMenu* menu, QAction*& action, const char* caption, const char* key,
                       int help, void (TForm1::*enabling)(), auto handler) {
        action = new QAction(U(caption), this);
        action->setData(help);
        if (menu)
            menu->addAction(action);
        connect(action, &QAction::triggered, this, handler);
        if (key) {
            QKeySequence sequence(QString::fromLatin1(key));
            action->setText(U(caption) + "\t" + sequence.toString(QKeySequence::NativeText));
            auto* shortcut = new QShortcut(sequence, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, action, enabling] {
                if (enabling)
                    (this->*enabling)();
                if (action->isEnabled())
                    action->trigger();
            });
        }
        return action;
    };
    auto top = [this](QMenu*& menu, const char* caption, int help) {
        menu = menuBar()->addMenu(U(caption));
        menu->menuAction()->setData(help);
    };
    const auto kisyu = &TForm1::KisyuMenuClick;
    const auto tool = &TForm1::ToolMenuClick;

    top(FileMenu, "ﾌｧｲﾙ(&F)", HelpTopic::FileMenu);
    item(FileMenu, OpenMenu, "開いて追加(&O)...", nullptr, 160, kisyu, [this] { OpenMenuClick(); });
    item(FileMenu, CreateMenu, "新規で追加(&N)...", nullptr, 160, kisyu,
         [this] { CreateMenuClick(); });
    item(FileMenu, AnotherMenu, "別名保存して追加(&A)...", nullptr, 160, kisyu,
         [this] { AnotherMenuClick(); });
    item(FileMenu, HTMLmenu, "一覧表をHTML保存", nullptr, 0, kisyu, [this] { HTMLmenuClick(); });
    HTMLmenu->setVisible(false);
    // A hidden item is never enabled, so its key is a window shortcut of its own.
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+H")), this), &QShortcut::activated,
            this, [this] { HTMLmenuClick(); });
    FileMenu->addSeparator();
    item(FileMenu, MoveUpMenu, "上へ移動↑(&U)", "Ctrl+U", 165, kisyu,
         [this] { MoveUpMenuClick(-1); });
    item(FileMenu, MoveBelowMenu, "下へ移動↓(&B)", "Ctrl+B", 165, kisyu,
         [this] { MoveUpMenuClick(1); });
    FileMenu->addSeparator();
    item(FileMenu, DeleLibMenu, "ﾗｲﾌﾞﾗﾘから削除(&D)", nullptr, 170, kisyu,
         [this] { DeleLibMenuClick(); });
    FileMenu->addSeparator();
    item(FileMenu, Exit1, "終了(&X)", nullptr, 170, kisyu, [this] { Exit1Click(); });

    top(Edit1, "編集(&E)", HelpTopic::EditMenu);
    item(Edit1, Undo1, "元に戻す(&U)", "Ctrl+Z", 180, kisyu, [this] { Undo1Click(); });
    Edit1->addSeparator();
    item(Edit1, UpdateDataMenu, "ﾃﾞｰﾀ修正(&S)...", "F2", 180, kisyu,
         [this] { UpdateDataMenuClick(); });
    item(Edit1, AddDataMenu, "ﾃﾞｰﾀ新規追加(&A)...", nullptr, 180, kisyu,
         [this] { AddDataMenuClick(); });
    item(Edit1, CloneMenu, "ｺﾋﾟｰを追加(&R)", nullptr, 180, kisyu, [this] { CloneMenuClick(); });
    Edit1->addSeparator();
    item(Edit1, CutMenu, "切り取り(&T)", "Ctrl+X", 190, kisyu, [this] { CutMenuClick(); });
    item(Edit1, CopyMenu, "ｺﾋﾟｰ(&C)", "Ctrl+C", 190, kisyu, [this] { CopyMenuClick(); });
    item(Edit1, PasteMenu, "貼り付け(&P)", "Ctrl+V", 190, kisyu, [this] { PasteMenuClick(); });
    item(Edit1, DeleteDataMenu, "削除(&D)", "Ctrl+Del", 190, kisyu,
         [this] { DeleteDataMenuClick(); });
    // The item's hint comes up as its tool tip.
    DeleteDataMenu->setToolTip(
        U("ﾃﾞｰﾀをﾒﾓﾘ上から削除します。終了時にﾌｧｲﾙからも削除するか決められます。"));
    Edit1->setToolTipsVisible(true);
    item(Edit1, SelectAll, "すべて選択(&L)", nullptr, 190, kisyu, [this] { SelectAllClick(); });

    top(KisyuMenu, "検索(&S)", HelpTopic::SearchMenu);
    item(KisyuMenu, SearchMenu, "機種を検索(&F)", "Ctrl+F", 200, kisyu,
         [this] { SearchMenuClick(); });
    item(KisyuMenu, FindNext, "次を検索(&S)", "F3", 200, kisyu, [this] { FindNextClick(); });
    KisyuMenu->addSeparator();
    item(KisyuMenu, KD1, "重複をﾁｪｯｸ(&D)", nullptr, 200, kisyu, [this] { KD1Click(); });

    top(ToolMenu, "ｸﾞﾗﾌ・計算(&G)", HelpTopic::GraphSpins);
    item(ToolMenu, GraphMenu, "回転数と時給のｸﾞﾗﾌ(&K)", "F5", 210, tool,
         [this] { JikyuMenuClick(1); });
    item(ToolMenu, Graph2Menu, "ﾌﾟﾚｰ時間と時給のｸﾞﾗﾌ(&P)", "F6", 220, tool,
         [this] { JikyuMenuClick(2); });
    item(ToolMenu, Graph3Menu, "ﾊﾏﾘ確率ｸﾞﾗﾌ(&G)", nullptr, 230, tool,
         [this] { Graph3MenuClick(); });
    ToolMenu->addSeparator();
    item(ToolMenu, JikyuMenu, "回転数から時給を計算(&J)", "F7", 230, tool,
         [this] { JikyuMenuClick(0); });
    item(ToolMenu, OneTimeMenu, "1回交換ﾎﾞｰﾀﾞｰ回転数(&B)", "F8", 240, tool,
         [this] { OneTimeMenuClick(); });
    item(ToolMenu, HamariMenu, "ﾊﾏﾘの計算(&H)", nullptr, 240, tool, [this] { HamariMenuClick(); });
    item(ToolMenu, HakoMenu, "1箱呑まれる確率(&N)", nullptr, 240, tool,
         [this] { HakoMenuClick(); });
    ToolMenu->addSeparator();
    item(ToolMenu, doubleborder, "標準一回交換ﾎﾞｰﾀﾞｰ(&M)", "Ctrl+F8", 240, tool,
         [this] { doubleborderClick(); });

    top(Option1, "ｵﾌﾟｼｮﾝ(&O)", HelpTopic::Conditions);
    item(Option1, CondMenu, "条件ｾｯﾄの編集(&C)...", "F4", 70, nullptr, [this] { CondMenuClick(); });
    Option1->addSeparator();
    item(Option1, K1, "設定(&S)...", nullptr, 260, nullptr, [this] { K1Click(); });

    top(HelpMenu, "ﾍﾙﾌﾟ(&H)", HelpTopic::HelpMenu);
    item(HelpMenu, ContentsMenu, "目次(&C)", nullptr, 270, nullptr,
         [this] { ContentsMenuClick(); });
    HelpMenu->addSeparator();
    item(HelpMenu, VersionMenu, "ﾊﾞｰｼﾞｮﾝ情報(&A)", nullptr, 270, nullptr,
         [this] { VersionMenuClick(); });

    connect(FileMenu, &QMenu::aboutToShow, this, [this] { KisyuMenuClick(); });
    connect(Edit1, &QMenu::aboutToShow, this, [this] { KisyuMenuClick(); });
    connect(KisyuMenu, &QMenu::aboutToShow, this, [this] { KisyuMenuClick(); });
    connect(ToolMenu, &QMenu::aboutToShow, this, [this] { ToolMenuClick(); });

    // Pop-up menus, opened by the browser only.
    kPop = new QMenu(this);
    item(kPop, UpdateDataMenu1, "ﾃﾞｰﾀ修正...", nullptr, 180, nullptr,
         [this] { UpdateDataMenuClick(); });
    item(kPop, CloneMenu2, "ｺﾋﾟｰを追加", nullptr, 180, nullptr, [this] { CloneMenuClick(); });
    kPop->addSeparator();
    item(kPop, CutMenu1, "切り取り", nullptr, 190, nullptr, [this] { CutMenuClick(); });
    item(kPop, CopyMenu1, "ｺﾋﾟｰ", nullptr, 190, nullptr, [this] { CopyMenuClick(); });
    item(kPop, DeleteDataMenu1, "削除", nullptr, 190, nullptr, [this] { DeleteDataMenuClick(); });

    fcPop = new QMenu(this);
    item(fcPop, AnotherMenu2, "別名保存して追加...", nullptr, 160, nullptr,
         [this] { AnotherMenuClick(); });
    fcPop->addSeparator();
    item(fcPop, KU1, "上へ移動↑", nullptr, 165, nullptr, [this] { MoveUpMenuClick(-1); });
    item(fcPop, KB1, "下へ移動↓", nullptr, 165, nullptr, [this] { MoveUpMenuClick(1); });
    fcPop->addSeparator();
    item(fcPop, DelLibMenu2, "ﾗｲﾌﾞﾗﾘから削除", nullptr, 170, nullptr,
         [this] { DeleLibMenuClick(); });
    fcPop->addSeparator();
    item(fcPop, AddDataMenu2, "ﾃﾞｰﾀ新規追加...", nullptr, 180, nullptr,
         [this] { AddDataMenuClick(); });
    item(fcPop, PasteMenu2, "貼り付け", nullptr, 190, nullptr, [this] { PasteMenuClick(); });
    item(fcPop, SelectAll1, "すべて選択", nullptr, 190, nullptr, [this] { SelectAllClick(); });
}

void TForm1::KisyuMenuClick()
{
    EnableMoveItems(MoveUpMenu, MoveBelowMenu);
    bool fileSelected = PFile->CurrentFile != -1;
    bool machine = MachineAvailable();
    AnotherMenu->setEnabled(fileSelected);
    DeleLibMenu->setEnabled(fileSelected);
    AddDataMenu->setEnabled(fileSelected);
    SearchMenu->setEnabled(fileSelected);
    FindNext->setEnabled(fileSelected);
    Undo1->setEnabled(PFile->UndoAvailable);
    for (QAction* a : {CutMenu, CopyMenu, DeleteDataMenu, SelectAll, UpdateDataMenu, CloneMenu})
        a->setEnabled(machine);
    PasteMenu->setEnabled(fileSelected && Ui().ClipboardHasText());
}

void TForm1::ToolMenuClick()
{
    bool machine = !PFile->CurrentMachine.Name.empty() && LV->topLevelItemCount() > 0;
    for (QAction* a :
         {JikyuMenu, GraphMenu, Graph2Menu, OneTimeMenu, HakoMenu, HamariMenu, Graph3Menu})
        a->setEnabled(machine);
}

void TForm1::EnableMoveItems(QAction* up, QAction* down)
{
    QTreeWidgetItem* selected = TV->currentItem();
    bool fileNode = selected && selected->parent() && selected->parent() == TV->topLevelItem(0);
    up->setEnabled(fileNode && PFile->CurrentFile != 0);
    down->setEnabled(fileNode && PFile->CurrentFile != PFile->FileCount - 1);
}

void TForm1::ApplyFontSize(int size)
{
    FontSize = size;
    QFont font(WindowFontFamily, size);
    TV->setFont(font);
    LV->setFont(font);
    HintStatus->setFont(font);
}

void TForm1::FormShow()
{
    FShown = true; // the settings are read once, at the first showing
    TIniFile& ini = PFile->Settings();
    setWindowTitle(AppTitle());

    int values[SizeKeyCount];
    for (int i = 0; i < SizeKeyCount; ++i)
        values[i] = ini.ReadInteger("size", SizeKeys[i].ReadName, SizeKeys[i].Default);
    // Values the window cannot use (a hand-edited file) count as missing.
    auto usable = [&values](int key, int least, int most) {
        if (values[key] < least || values[key] > most)
            values[key] = SizeKeys[key].Default;
        return values[key];
    };
    ApplyFontSize(usable(KeyFontSize, 6, 72));
    GraphSize = usable(KeyGraph, 1, 12);
    // A window off every screen, or larger than the screen it opens on (a hand-edited file, a
    // screen since removed), could not be seen whole: it opens at its default place and size.
    if (!QGuiApplication::screens().isEmpty()) {
        const QScreen* screen =
            QGuiApplication::screenAt(QPoint(values[KeyfLeft] + 40, values[KeyfTop] + 10));
        if (screen == nullptr || values[KeyFWidth] > screen->geometry().width() ||
            values[KeyFHeight] > screen->geometry().height()) {
            for (int key : {KeyFWidth, KeyFHeight, KeyfLeft, KeyfTop})
                values[key] = SizeKeys[key].Default;
        }
    }
    resize(values[KeyFWidth], values[KeyFHeight]);
    // The tree fills the window's height, as the list does; only its width is the user's.
    int treeWidth = std::max(values[KeyTVWidth], 0);
    Splitter1->setSizes({treeWidth, std::max(values[KeyFWidth] - treeWidth - 16, 0)});
    LV->setColumnWidth(0, values[KeyLVcol]);
    LV->setColumnWidth(1, values[KeyLVcol2]);
    LV->setColumnWidth(2, values[KeyLVcol3]);
    LibraryNumber = std::to_string(values[KeyLibNo]);
    NextLibraryNumber = LibraryNumber;
    move(values[KeyfLeft], values[KeyfTop]);
    SimulationDays = usable(KeySimDays, 1, 1000000);

    // The library list: file0, file1, ... up to the first missing key.
    const std::string section = "FileLib" + LibraryNumber;
    std::vector<SkippedFileLines> skipped;
    bool listChanged = false;
    for (int k = 0; k < LibrarySlots; ++k) {
        std::string path = ini.ReadString(section, "file" + std::to_string(k), "");
        if (path.empty())
            break;
        // A file that cannot be read (or is listed twice, or one too many) drops out of the
        // list if the user saves at close.
        if (!PFile->LoadLibraryFile(path, OpenMode::Read))
            listChanged = true;
        else if (!PFile->LastSkippedLines().empty())
            skipped.push_back({path, PFile->LastSkippedLines()});
    }
    // Loading a file clears the mark, so it is set once all are read: a missing file early in
    // the list must still bring the save question.
    if (listChanged)
        PFile->Modified = true;

    PFile->SearchText = ini.ReadString("size", "LKName", "");
    PFile->FindNextByName();

    BrowserRefresh(1);
    StatusRefresh();
    // After the window has come up, so the message stands over a finished window.
    if (!skipped.empty())
        QTimer::singleShot(0, this, [this, skipped] { ReportSkippedLines(skipped); });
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
            text << U("  %1行目: %2").arg(file.Lines[i].LineNumber).arg(Qs(file.Lines[i].Reason));
        if (file.Lines.size() > ShownPerFile)
            text << U("  ほか%1行").arg(file.Lines.size() - ShownPerFile);
    }
    if (text.isEmpty())
        return;
    if (filesLeft > 0)
        text << QString() << U("ほか%1ﾌｧｲﾙ").arg(filesLeft);
    text.prepend(U("次のﾌｧｲﾙで、機種ﾃﾞｰﾀとして読めない行を読み飛ばしました。\n"
                   "ﾗｲﾌﾞﾗﾘを保存すると、これらの行はﾌｧｲﾙから消えます。"));
    Ui().MessageBox(this, text.join('\n'), AppTitle(), MsgIcon::Warning, MsgButtons::Ok);
}

bool TForm1::FormCloseQuery()
{
    // A window that was never shown read no settings and no library: writing its defaults
    // would wipe the user's list.
    if (!FShown)
        return true;
    bool writeLibraryList = true;
    if (PFile->Modified) {
        MsgResult answer =
            Ui().MessageBox(this, U("ﾃﾞｰﾀまたはﾗｲﾌﾞﾗﾘが、変更されています。保存しますか？"),
                            U("変更の保存確認"), MsgIcon::Question, MsgButtons::YesNoCancel);
        if (answer == MsgResult::Cancel)
            return false;
        if (answer == MsgResult::Yes) {
            while (!PFile->WriteAllFiles()) {
                MsgResult failed =
                    Ui().MessageBox(this, U("保存に失敗しました。"), U("ドライブが使えない?"),
                                    MsgIcon::Error, MsgButtons::AbortRetryIgnore);
                if (failed == MsgResult::Abort)
                    return false;
                if (failed == MsgResult::Ignore)
                    break;
            }
        } else {
            writeLibraryList = false;
        }
    }
    try {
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
    TIniFile& ini = PFile->Settings();
    // A maximised window keeps the size and place the user gave it.
    QRect frame = frameGeometry();
    QSize size = this->size();
    if (isMaximized() || isMinimized() || isFullScreen()) {
        QRect normal = normalGeometry();
        frame.moveTopLeft(normal.topLeft() - (geometry().topLeft() - frameGeometry().topLeft()));
        size = normal.size();
    }
    int values[SizeKeyCount];
    values[KeyFontSize] = FontSize;
    values[KeyGraph] = GraphSize;
    values[KeyFWidth] = size.width();
    values[KeyFHeight] = size.height();
    values[KeyTVWidth] = TV->width();
    values[KeyTVHeight] = TV->height();
    values[KeyLVcol] = LV->columnWidth(0);
    values[KeyLVcol2] = LV->columnWidth(1);
    values[KeyLVcol3] = LV->columnWidth(2);
    values[KeyLibNo] = StrToIntDef(NextLibraryNumber, 0);
    values[KeyfLeft] = frame.left();
    values[KeyfTop] = frame.top();
    values[KeySimDays] = SimulationDays;

    // One write of the file for the whole close.
    ini.BeginBatch();
    try {
        for (int i = 0; i < SizeKeyCount; ++i)
            ini.WriteInteger("size", SizeKeys[i].WriteName, values[i]);
        if (writeLibraryList) {
            const std::string section = "FileLib" + LibraryNumber;
            ini.EraseSection(section);
            for (int i = 0; i < PFile->FileCount; ++i)
                ini.WriteString(section, "file" + std::to_string(i), PFile->FilePaths[i]);
        }
        ini.WriteString("size", "LKName", PFile->CurrentMachine.Name);
    } catch (...) {
        ini.EndBatch();
        throw;
    }
    ini.EndBatch();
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
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(key->key(), key->modifiers()))
            return true;
        if (watched == TV && TVKeyDown(key->key()))
            return true;
        // Shift and Ctrl with the arrows keep the list's own range and extra selection.
        if (watched == LV && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) &&
            LVKeyDown(key->key()))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
