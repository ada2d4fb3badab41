// The journal window: controls and their handlers. The charts and the totals table are in
// TJournalWindow_Charts.cpp.
#include "ui/journal/TJournalWindow.h"

#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "conditions/HallRules.h"
#include "platform/TypedNumber.h"
#include "journal/JournalCsv.h"
#include "platform/SettingsLocation.h"
#include "sheets/SheetFile.h"
#include "ui/journal/TJournalImportDialog.h"
#include "ui/journal/TJournalWindowModel.h"
#include "ui/sheets/TSheetBrowser.h"
#include "library/TPFile.h"
#include "ui/main/MainWindowFacade.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

// A label whose key puts the focus on `buddy`.
QLabel* Buddied(const QString& text, QWidget* buddy)
{
    // The label has no parent yet; it gets one, and with it an owner, when its layout is installed
    // on a widget.
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// The journal keeps its texts as UTF-8 in std::string and the controls hold QString; Q8 and S8 are
// the two ways across.
QString Q8(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// Trims before converting, so a date typed with a blank after it is stored like one without, and a
// field of blanks alone comes out empty. FilterChange relies on that to read such a field as no
// limit. FormSession takes the note without this trimming.
std::string S8(const QString& text)
{
    return text.trimmed().toStdString();
}

// A whole number of the form; `optional` fields may be left empty.
bool ReadAmount(const QLineEdit* edit, const char* label, bool optional,
                std::optional<int64_t>& value, std::string& problem)
{
    const QString text = edit->text().trimmed();
    // Cleared first, so no failing path leaves an old number behind: `value` holds a number
    // exactly when one was read. An empty optional field returns true with no value, which keeps
    // "not given" apart from a typed 0.
    value.reset();
    if (text.isEmpty()) {
        // A complaint is written only while `problem` is empty. FormSession passes one string
        // through all its amounts, so the message names the first field in error, in the order of
        // the calls.
        if (!optional && problem.empty())
            problem = std::string(label) + "を入力してください";
        return optional;
    }
    // As players type it: full-width digits, thousands separators.
    int32_t number = 0;
    // Read into 32 bits and widened afterwards, so nothing above 2147483647 gets through. The
    // second test refuses a number that parses but is negative, such as -500.
    if (!TryReadTypedInt(text.toStdString(), number) || number < 0) {
        if (problem.empty())
            problem = std::string(label) + "は0以上の整数にしてください";
        return false;
    }
    value = number;
    return true;
}

QString SignedYen(double yen)
{
    // Only the plus is added here; the minus is left to YenText, and zero gets no sign. FormChange
    // looks for that leading minus when it colours the figures.
    const QString text = TJournalWindowModel::YenText(yen);
    return (yen > 0 ? QStringLiteral("+") : QString()) + text + U("円");
}

} // namespace

std::string DefaultJournalPath()
{
    // The journal lies in the data folder that LocateSettings finds for this executable, so it
    // follows the settings when their place changes.
    const SettingsPlace place = LocateSettings(ExecutableFolder());
    return (std::filesystem::path(place.DataFolder) / "journal.sqlite").string();
}

TJournalWindow::TJournalWindow(std::string journalPath, std::function<JournalStart()> current,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), FPath(std::move(journalPath)), FCurrent(std::move(current))
{
    setWindowTitle(U("稼働記録"));
    SetHelpTopic(this, HelpTopic::Journal);
    // The order matters: ConnectControls needs the controls and the list's selection model to
    // exist, and SizeToFont adds up the column widths and the form's minimum width that FitToFont
    // has just set. The journal is not opened here; OpenJournal does that and can fail.
    CreateControls();
    ConnectControls();
    FitToFont();
    SizeToFont();
    if (parent)
        parent->installEventFilter(this);
}

TJournalWindow::~TJournalWindow() = default;

void TJournalWindow::ApplyFontSize(int size)
{
    // A changed font makes Qt send FontChange, which changeEvent answers with FitToFont, so rows,
    // columns and the form follow without a call here. The window keeps its size; SizeToFont is
    // called apart from this.
    setFont(QFont(WindowFontFamily, size));
}

void TJournalWindow::SizeToFont()
{
    // Room for every column of the list beside the form, as far as the screen allows.
    int list = SessionView->frameWidth() * 2 + SessionView->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < TJournalWindowModel::Count; ++c)
        list += SessionView->columnWidth(c);
    const int form = FFormScroll->minimumWidth();
    const QFontMetrics metrics(font());
    // Wide enough for the list and the form side by side with some air between them, and 46 lines
    // of text high: with a font 18 pixels high that is 828 pixels.
    QSize size(list + form + 4 * metrics.height(), 46 * metrics.height());
    if (const QScreen* shown = screen())
        size = size.boundedTo(shown->availableGeometry().size() * 0.95);
    // The minimum is applied last and so wins over the screen's limit: on a screen 820 pixels wide
    // 95% is 779, and the window still becomes 800 wide.
    resize(size.expandedTo(QSize(800, 500)));
    // After the resize, because width() has to be the new one; the list gets whatever the form
    // leaves.
    FSplitter->setSizes({width() - form, form});
}

void TJournalWindow::FitToFont()
{
    const QFontMetrics metrics(font());
    // With a font 18 pixels high and an average character 8 wide, rows come out 24 high and the
    // padding 20.
    const int rowHeight = metrics.height() + 6;
    const int padding = 2 * metrics.averageCharWidth() + 4;
    for (QTableView* table : {SessionView, static_cast<QTableView*>(TotalsTable)}) {
        table->verticalHeader()->setMinimumSectionSize(rowHeight);
        table->verticalHeader()->setDefaultSectionSize(rowHeight);
        table->horizontalHeader()->setFont(font());
    }
    // Each column as wide as its header and the texts it usually holds; a longer name is
    // elided (the column can be widened).
    const QString samples[TJournalWindowModel::Count] = {
        QStringLiteral("2026-12-20"), QStringLiteral("10:00–18:00"), U("駅前ホール本店"),
        U("CR機種名の例です"),        QStringLiteral("-000000"),     QStringLiteral("-000000"),
        QStringLiteral("-000000"),    U("00.0（00.0–00.0）"),        QStringLiteral("00.00")};
    const QFontMetrics header(SessionView->horizontalHeader()->font());
    // The samples stand in the model's column order, so a column moved or added there needs its
    // sample moved or added too; one without a sample is sized by its title alone. The wider of
    // sample and title counts: a sample of 80 and a title of 96 with a padding of 20 give 116.
    for (int c = 0; c < TJournalWindowModel::Count; ++c) {
        const QString title = Model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        SessionView->setColumnWidth(
            c, std::max(metrics.horizontalAdvance(samples[c]), header.horizontalAdvance(title)) +
                   padding);
    }
    FitTotalsColumns();
    for (QLineEdit* edit : {FromEdit, ToEdit})
        edit->setMaximumWidth(metrics.horizontalAdvance(QStringLiteral("YYYY-MM-DD")) + padding +
                              8);
    // The form as wide as its longest label beside a large day's figures (bold).
    QFont bold = font();
    // AddFigureRows shows the work done and the surplus in bold, which runs wider than the
    // window's font; measured in the plain font, the longest figures would not fit.
    bold.setBold(true);
    const int figures = QFontMetrics(bold).horizontalAdvance(U("-00000円（-00000〜-00000）"));
    const int labels = metrics.horizontalAdvance(U("持ち玉の回転数"));
    FFormBox->setMinimumWidth(labels + figures + 3 * padding);
    // CreateListPage switches the horizontal scroll bar off, so the area must hold the form and
    // the vertical bar together. Any narrower, and the right end of the fields would be cut off
    // with no bar to reach it.
    FFormScroll->setMinimumWidth(FFormBox->minimumWidth() +
                                 FFormScroll->verticalScrollBar()->sizeHint().width());
    FitChartsToFont();
}

bool TJournalWindow::OpenJournal()
{
    // Each pass ends in one of three ways: the journal opens, the method gives up with false, or
    // the unusable file has been set aside and the next pass tries the same path again.
    for (;;) {
        try {
            FJournal = std::make_unique<TJournal>(FPath);
            break;
        } catch (const EJournalError& e) {
            // Only these two problems lead to the offer of a new journal. With any other the file
            // may be in order, so it is left where it is and the user just gets the message.
            const bool unusable =
                e.Problem == JournalProblem::NotAJournal || e.Problem == JournalProblem::Damaged;
            if (!unusable) {
                Ui().MessageBox(this, Q8(e.what()), U("稼働記録"), MsgIcon::Error, MsgButtons::Ok);
                return false;
            }
            const QString question =
                Q8(e.what()) + U("\n\nこのファイルを別の名前（.damaged）で残して、"
                                 "新しい稼働記録を始めますか？");
            if (Ui().MessageBox(this, question, U("稼働記録"), MsgIcon::Warning,
                                MsgButtons::YesNo) != MsgResult::Yes)
                return false;
            // SetAside is caught as std::exception, wider than the journal's own error, so a
            // failure of another kind also ends in a message and false. Without the return the
            // loop would meet the same file again.
            try {
                const std::string aside = TJournal::SetAside(FPath);
                Ui().MessageBox(this, U("元のファイルは ") + Q8(aside) + U(" として残しました。"),
                                U("稼働記録"), MsgIcon::Information, MsgButtons::Ok);
            } catch (const std::exception& error) {
                Ui().MessageBox(this, Q8(error.what()), U("稼働記録"), MsgIcon::Error,
                                MsgButtons::Ok);
                return false;
            }
        }
    }
    // The form is filled before the recovery is offered: StartNewForm sets every field, so run
    // afterwards it would overwrite whatever the recovery had put there.
    RefreshAll();
    StartNewForm();
    OfferTypingRecovery();
    return true;
}

void TJournalWindow::CreateControls()
{
    auto* filters = new QHBoxLayout;
    FromEdit = new QLineEdit;
    ToEdit = new QLineEdit;
    for (QLineEdit* edit : {FromEdit, ToEdit})
        edit->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    HallCombo = new QComboBox;
    MachineCombo = new QComboBox;
    HallCombo->setMinimumContentsLength(10);
    MachineCombo->setMinimumContentsLength(14);
    filters->addWidget(Buddied(U("期間(&P)"), FromEdit));
    filters->addWidget(FromEdit);
    filters->addWidget(new QLabel(U("〜")));
    filters->addWidget(ToEdit);
    filters->addSpacing(12);
    filters->addWidget(Buddied(U("ホール(&L)"), HallCombo));
    filters->addWidget(HallCombo);
    filters->addWidget(Buddied(U("機種(&K)"), MachineCombo));
    filters->addWidget(MachineCombo);
    filters->addStretch();

    // The pages create controls that the constructor's later steps use at once: the list and its
    // model, the form and the totals table. None of them may be put off until its tab is first
    // shown.
    Pages = new QTabWidget;
    Pages->addTab(CreateListPage(), U("一覧と入力"));
    Pages->addTab(CreateTotalsPage(), U("集計"));
    Pages->addTab(CreateChartPage(), U("グラフ"));

    TotalsLabel = new QLabel;
    TotalsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A line of its own, the window's width at any font size; a narrow window wraps it.
    TotalsLabel->setWordWrap(true);
    ExportButton = new QPushButton(U("CSV書き出し(&E)..."));
    ImportButton = new QPushButton(U("CSV取り込み(&I)..."));
    BackupButton = new QPushButton(U("写しを保存(&B)..."));
    BackupButton->setToolTip(U("使用中の稼働記録をそのまま別のファイルに写します"));
    HelpButton = new QPushButton(U("ﾍﾙﾌﾟ(&H)"));
    CloseButton = new QPushButton(U("閉じる(&C)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ExportButton);
    buttons->addWidget(ImportButton);
    buttons->addWidget(BackupButton);
    buttons->addWidget(HelpButton);
    buttons->addWidget(CloseButton);

    // Installing the layout on the window makes the window the parent of the widgets placed in it.
    // That is why the controls are created without a parent and not deleted by hand.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(Pages, 1);
    layout->addWidget(TotalsLabel);
    layout->addLayout(buttons);
}

QWidget* TJournalWindow::CreateListPage()
{
    // The model must be set on the view in this method: setModel creates the selection model that
    // ConnectControls connects to, and a model set later would bring a new one without that
    // connection.
    Model = new TJournalWindowModel(this);
    SessionView = new QTableView;
    SessionView->setModel(Model);
    SessionView->setSelectionBehavior(QAbstractItemView::SelectRows);
    SessionView->setSelectionMode(QAbstractItemView::SingleSelection);
    SessionView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SessionView->verticalHeader()->hide();
    SessionView->horizontalHeader()->setStretchLastSection(true);

    FSplitter = new QSplitter;
    FSplitter->addWidget(SessionView);
    FFormBox = CreateFormBox();
    // The form scrolls when the window is lower than its fields at a large font.
    FFormScroll = new QScrollArea;
    FFormScroll->setWidget(FFormBox);
    // Lets the form box grow with the area, so the fields use the width the splitter gives them,
    // while the minimum width set by FitToFont still holds.
    FFormScroll->setWidgetResizable(true);
    FFormScroll->setFrameShape(QFrame::NoFrame);
    FFormScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FSplitter->addWidget(FFormScroll);
    // When the window is widened the list takes the extra width and the form keeps its own.
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);
    FSplitter->setChildrenCollapsible(false);
    return FSplitter;
}

QWidget* TJournalWindow::CreateFormBox()
{
    auto* box = new QGroupBox(U("記録"));
    auto* form = new QFormLayout;
    // Pickers and edits come first, since the rows below are built from the pointers these two
    // calls set.
    CreateFormPickers();
    CreateFormEdits();
    AddFormRows(form);
    AddFigureRows(form);
    ProblemLabel = new QLabel;
    ProblemLabel->setWordWrap(true);
    ProblemLabel->setStyleSheet(QStringLiteral("color: #b00000"));

    NewButton = new QPushButton(U("新規(&N)"));
    SaveButton = new QPushButton(U("保存(&S)"));
    DeleteButton = new QPushButton(U("削除(&D)"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NewButton);
    buttons->addWidget(SaveButton);
    buttons->addWidget(DeleteButton);

    auto* layout = new QVBoxLayout(box);
    layout->addLayout(form);
    layout->addWidget(ProblemLabel);
    layout->addStretch();
    layout->addLayout(buttons);
    return box;
}

void TJournalWindow::CreateFormPickers()
{
    FormHallCombo = new QComboBox;
    FormMachineCombo = new QComboBox;
    for (QComboBox* combo : {FormHallCombo, FormMachineCombo}) {
        // The width asked for comes from the 12 characters below and not from the longest entry,
        // so one long machine name does not widen the whole form.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(12);
    }
    QuickMachineButton = new QPushButton(U("その場で作る(&Q)..."));
    QuickMachineButton->setToolTip(U("ライブラリにない機種を確率と振り分けから作ります"));
}

void TJournalWindow::CreateFormEdits()
{
    auto edit = [](const QString& placeholder) {
        auto* e = new QLineEdit;
        e->setPlaceholderText(placeholder);
        return e;
    };
    DateEdit = edit(QStringLiteral("YYYY-MM-DD"));
    StartEdit = edit(QStringLiteral("HH:MM"));
    EndEdit = edit(QStringLiteral("HH:MM"));
    CashEdit = edit(U("円"));
    CashSpinsEdit = edit(U("回"));
    HeldSpinsEdit = edit(U("回"));
    JackpotsEdit = edit(U("（任意）"));
    BallsOutEdit = edit(U("玉"));
    SavedBallsEdit = edit(U("玉（任意）"));
    HeldBallsEdit = edit(U("玉（任意）"));
    HeldBallsEdit->setToolTip(U("持ち玉で打った玉数。入れると回転率を全回転で測ります"));
    StartCountEdit = edit(U("回（任意）"));
    EndCountEdit = edit(U("回（任意）"));
    for (QLineEdit* e : {StartCountEdit, EndCountEdit})
        e->setToolTip(U("データカウンタの大当り後の回転数。天井のある機種では仕事量に入ります"));
    NoteEdit = edit(QString());
}

void TJournalWindow::AddFormRows(QFormLayout* form)
{
    auto* times = new QHBoxLayout;
    times->addWidget(StartEdit);
    times->addWidget(new QLabel(U("〜")));
    times->addWidget(EndEdit);
    auto* counts = new QHBoxLayout;
    counts->addWidget(StartCountEdit);
    counts->addWidget(new QLabel(U("→")));
    counts->addWidget(EndCountEdit);
    // Each field has its key: a day is typed from the keyboard, and Alt+key goes back to a
    // field the figures show wrong. A row of two fields takes its key to the first.
    form->addRow(U("ホール(&O)"), FormHallCombo);
    // The keys of the form, the filters and the buttons take 25 letters between them, all but F. A
    // letter used twice in one window would only move the focus between its owners, so a new field
    // needs a letter checked against all of them.
    form->addRow(U("機種(&M)"), FormMachineCombo);
    form->addRow(QString(), QuickMachineButton);
    form->addRow(U("日付(&T)"), DateEdit);
    // addRow makes a label the buddy of a widget by itself but not of a layout, so the rows of two
    // fields bring a label with its buddy already set.
    form->addRow(Buddied(U("時間(&J)"), StartEdit), times);
    form->addRow(U("現金投資(&Y)"), CashEdit);
    form->addRow(U("現金の回転数(&G)"), CashSpinsEdit);
    form->addRow(U("持ち玉の回転数(&R)"), HeldSpinsEdit);
    form->addRow(U("大当り回数(&A)"), JackpotsEdit);
    form->addRow(U("交換した玉数(&X)"), BallsOutEdit);
    form->addRow(U("貯玉再プレイ(&V)"), SavedBallsEdit);
    form->addRow(U("持ち玉で打った玉数(&U)"), HeldBallsEdit);
    form->addRow(Buddied(U("データカウンタ(&W)"), StartCountEdit), counts);
    form->addRow(U("メモ(&Z)"), NoteEdit);
}

void TJournalWindow::AddFigureRows(QFormLayout* form)
{
    // The figures of the day as it is typed; 仕事量 and 余剰 stand out.
    RateLabel = new QLabel;
    ResultLabel = new QLabel;
    WorkLabel = new QLabel;
    LuckLabel = new QLabel;
    // FitToFont measures the longest figures in the same bold; a larger or heavier font here needs
    // the same change there.
    QFont bold = WorkLabel->font();
    bold.setBold(true);
    WorkLabel->setFont(bold);
    LuckLabel->setFont(bold);
    form->addRow(U("回転率"), RateLabel);
    form->addRow(U("収支"), ResultLabel);
    form->addRow(U("仕事量"), WorkLabel);
    form->addRow(U("余剰"), LuckLabel);
}

void TJournalWindow::ConnectControls()
{
    // editingFinished and not textChanged: a half-typed date such as 2026-1 would otherwise be
    // reported as wrong at each key.
    for (QLineEdit* e : {FromEdit, ToEdit})
        connect(e, &QLineEdit::editingFinished, this, &TJournalWindow::FilterChange);
    // activated comes only from the user's own choice. RefreshFilterChoices empties and refills
    // these combos on every refresh, and a signal that also followed such changes would start the
    // next refresh from within the first.
    for (QComboBox* c : {HallCombo, MachineCombo})
        connect(c, &QComboBox::activated, this, &TJournalWindow::FilterChange);
    // textChanged is also sent when the program sets a text, so FillForm raises FFilling while it
    // works and FormChange returns at once.
    for (QLineEdit* e : FormEdits()) {
        connect(e, &QLineEdit::textChanged, this, &TJournalWindow::FormChange);
        // Enter stores the day, from any field of the form.
        connect(e, &QLineEdit::returnPressed, this, &TJournalWindow::SaveButtonClick);
    }
    connect(FormHallCombo, &QComboBox::activated, this, &TJournalWindow::FormHallComboChange);
    connect(FormMachineCombo, &QComboBox::activated, this, &TJournalWindow::FormMachineComboChange);
    connect(QuickMachineButton, &QPushButton::clicked, this,
            &TJournalWindow::QuickMachineButtonClick);
    connect(BackupButton, &QPushButton::clicked, this, &TJournalWindow::BackupButtonClick);
    // Selecting a row from code sends this signal too; the places that do so raise FFilling around
    // it, or the form would be filled again or the question about typing asked.
    connect(SessionView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TJournalWindow::SessionViewCurrentChanged);
    connect(NewButton, &QPushButton::clicked, this, &TJournalWindow::NewButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TJournalWindow::SaveButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TJournalWindow::DeleteButtonClick);
    connect(TotalsByCombo, &QComboBox::activated, this, &TJournalWindow::TotalsByComboChange);
    connect(ExportButton, &QPushButton::clicked, this, &TJournalWindow::ExportButtonClick);
    connect(ImportButton, &QPushButton::clicked, this, &TJournalWindow::ImportButtonClick);
    connect(HelpButton, &QPushButton::clicked, this, [] { Ui().ShowHelp(HelpTopic::Journal); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
}

JournalFilter TJournalWindow::CurrentFilter() const
{
    JournalFilter filter;
    filter.From = S8(FromEdit->text());
    filter.To = S8(ToEdit->text());
    // The first entry of the combo carries no data, so "all" arrives here as an empty name. The
    // item's data is read and not its text, so the label of that entry is not taken for a hall.
    filter.Hall = HallCombo->currentData().toString().toStdString();
    filter.Machine = MachineCombo->currentData().toString().toStdString();
    return filter;
}

void TJournalWindow::RefreshFilterChoices()
{
    auto fill = [](QComboBox* combo, const std::vector<std::string>& names) {
        // The choice is remembered by name, because its index can change when halls or machines
        // are added. A name that is gone, for example after its last day was deleted, falls back
        // to index 0, which is "all".
        const QString chosen = combo->currentData().toString();
        combo->clear();
        combo->addItem(U("（すべて）"));
        for (const std::string& name : names)
            combo->addItem(Q8(name), Q8(name));
        const int at = combo->findData(chosen);
        combo->setCurrentIndex(at > 0 ? at : 0);
    };
    fill(HallCombo, FJournal->Halls());
    fill(MachineCombo, FJournal->Machines());
}

void TJournalWindow::RefreshAll(int64_t selectId)
{
    if (!FJournal)
        return;
    try {
        // Before CurrentFilter, because refilling can drop a choice that no longer exists and the
        // filter has to be read from what the combos then show.
        RefreshFilterChoices();
        const JournalFilter filter = CurrentFilter();
        Model->Refresh(FJournal.get(), filter);
        TFigureCalculator calculator;
        // The same filter as the list's, so the entries kept here are the days on show.
        // ExportButtonClick writes these, which means an export holds the filtered days and not
        // the whole journal.
        FEntries = ComputeEntries(FJournal->List(filter), calculator);
    } catch (const EJournalError& e) {
        // List and entries are emptied together, so the totals and charts refreshed below do not
        // go on showing days from before the error.
        Model->Refresh(nullptr, {});
        FEntries.clear();
        Ui().MessageBox(this, Q8(e.what()), U("稼働記録"), MsgIcon::Error, MsgButtons::Ok);
    }
    RefreshTotals();
    RefreshCharts();
    try {
        FSeenVersion = FJournal->DataVersion();
    } catch (const EJournalError&) {
        // Only a hint for the next activation; the list above is already read.
    }
    // An id of 0 selects nothing, and so does a day the filter hides; RowOf then gives a negative
    // row.
    const int row = selectId ? Model->RowOf(selectId) : -1;
    if (row >= 0) {
        // The form is left alone here: without the flag, selecting the row would run
        // SessionViewCurrentChanged, and typing not yet stored would bring up the question.
        FFilling = true;
        SessionView->selectRow(row);
        SessionView->scrollTo(Model->index(row, 0));
        FFilling = false;
    }
}

void TJournalWindow::RefreshIfChanged()
{
    if (!FJournal)
        return;
    try {
        // The version noted at the last RefreshAll is compared with the journal's present one, so
        // coming back to the window costs a full read only when something was written in between.
        if (FJournal->DataVersion() == FSeenVersion)
            return;
    } catch (const EJournalError&) {
        // Reading the list again reports the problem.
    }
    // Only the list, totals and charts are read again; the form keeps what was typed. A day not
    // yet stored has id 0, and then no row is selected.
    RefreshAll(FEditing.Id);
}

void TJournalWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitToFont();
    // ActivationChange comes on losing the focus as well as on gaining it, hence the second test.
    // Coming back is the moment to pick up days written by another program.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RefreshIfChanged();
}

void TJournalWindow::closeEvent(QCloseEvent* event)
{
    // A false covers Cancel and also a "yes" whose storing failed; in both cases the window stays
    // open with the text in it.
    if (AskAboutTyping(true)) {
        event->accept();
        WriteTypingRecovery(); // stored or dropped: nothing is left to recover
    } else {
        event->ignore();
    }
}

bool TJournalWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The program closing drops what was not stored only on the user's word; Cancel stops the
    // close before the main window asks about its own changes.
    if (watched == parent() && event->type() == QEvent::Close && !AskAboutTyping(false)) {
        // ignore() tells Qt the close is refused, and returning true keeps the event from reaching
        // the main window at all, so its own question does not appear after this one.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

std::vector<QLineEdit*> TJournalWindow::FormEdits() const
{
    // FormTexts follows this order, and FormChanged compares two of its lists item by item. An
    // edit left out here would not count as typing, and would not be connected in ConnectControls
    // either.
    return {DateEdit,       StartEdit,    EndEdit,      CashEdit,       CashSpinsEdit,
            HeldSpinsEdit,  JackpotsEdit, BallsOutEdit, SavedBallsEdit, HeldBallsEdit,
            StartCountEdit, EndCountEdit, NoteEdit};
}

QStringList TJournalWindow::FormTexts() const
{
    // The pickers count as typing: a day moved to another machine is a change.
    QStringList texts = {FormHallCombo->currentText(), FormMachineCombo->currentText()};
    for (const QLineEdit* e : FormEdits())
        texts << e->text();
    return texts;
}

bool TJournalWindow::FormChanged() const
{
    // Compares with the texts noted at the end of FillForm, not with a flag, so a field changed
    // and then typed back to what it was counts as unchanged.
    return FJournal && FormTexts() != FFilledTexts;
}

bool TJournalWindow::AskAboutTyping(bool freshFormOnNo)
{
    // True means the caller may go on: nothing was typed, the typing was stored, or the user let
    // it go. False means it must stop and leave the form as it is.
    if (!FormChanged())
        return true;
    const MsgResult answer =
        Ui().MessageBox(this, U("稼働記録の入力内容が保存されていません。保存しますか？"),
                        U("変更の保存確認"), MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgResult::Cancel)
        return false;
    // Storing can itself be refused, for instance by a missing machine, and its false then holds
    // the caller back just as Cancel does.
    if (answer == MsgResult::Yes)
        return StoreForm();
    // Dropped: a closed window opens again on a fresh form. (The program closing leaves the
    // form alone, in case the main window's own question stops the close.)
    if (freshFormOnNo)
        StartNewForm();
    return true;
}

void TJournalWindow::FilterChange()
{
    for (QLineEdit* e : {FromEdit, ToEdit}) {
        const std::string text = S8(e->text());
        // What is wrong with the day, not only that it is wrong: 2026-02-30 is no day.
        if (const std::string problem =
                text.empty() ? std::string() : DateProblem(text, "期間の日付");
            !problem.empty()) {
            // Nothing is read while a date is wrong: the list stays as it was, and the focus goes
            // to the field to mend. An empty field is no error.
            Ui().MessageBox(this, Q8(problem), U("稼働記録"), MsgIcon::Warning, MsgButtons::Ok);
            e->setFocus();
            return;
        }
    }
    RefreshAll(FEditing.Id);
}

void TJournalWindow::FillForm(const JournalSession& s)
{
    // Held until all fields are set. Otherwise each setText would run FormChange on a mixture of
    // the old day and the new one.
    FFilling = true;
    // The whole session is kept, not only its id: FormSession starts from this copy, so what has
    // no edit of its own comes back unchanged when the day is stored.
    FEditing = s;
    FillPickers();
    DateEdit->setText(Q8(s.Date));
    StartEdit->setText(Q8(s.Start));
    EndEdit->setText(Q8(s.End));
    const bool fresh = s.Id == 0;
    // On a new day a 0 shows as an empty field, leaving the placeholder visible; on a stored day
    // it shows as "0", since cash and cash spins may not be left empty and the day has to be
    // storable again as it stands.
    auto amount = [fresh](int64_t value) {
        return fresh && value == 0 ? QString() : QString::number(value);
    };
    CashEdit->setText(amount(s.Cash));
    CashSpinsEdit->setText(amount(s.CashSpins));
    HeldSpinsEdit->setText(amount(s.HeldSpins));
    // The optional amounts test whether a value is there: a stored 0 jackpots shows "0", an
    // unknown count shows nothing. Saved balls and the counter fields below hold a plain number,
    // so there 0 and empty are the same.
    JackpotsEdit->setText(s.Jackpots ? QString::number(*s.Jackpots) : QString());
    BallsOutEdit->setText(amount(s.BallsOut));
    SavedBallsEdit->setText(s.SavedBallsUsed ? QString::number(s.SavedBallsUsed) : QString());
    HeldBallsEdit->setText(s.HeldBalls ? QString::number(*s.HeldBalls) : QString());
    StartCountEdit->setText(s.StartCount ? QString::number(s.StartCount) : QString());
    EndCountEdit->setText(s.EndCount ? QString::number(s.EndCount) : QString());
    NoteEdit->setText(Q8(s.Note));
    DeleteButton->setEnabled(!fresh);
    SaveButton->setText(fresh ? U("追加(&S)") : U("保存(&S)"));
    // Taken after the last field and before anything can be typed; this is the state FormChanged
    // measures against.
    FFilledTexts = FormTexts();
    FFilling = false;
    // Called once by hand for the finished form, to make up for the calls FFilling held back; it
    // sets the figures, the problem line and the save button.
    FormChange();
}

JournalSession TJournalWindow::FormSession(std::string& problem, std::string* field) const
{
    problem.clear();
    if (field)
        field->clear();
    // The id, hall and machine come from FEditing and not from the fields. The id is what later
    // tells StoreForm to add or to update.
    JournalSession s = FEditing;
    s.Date = S8(DateEdit->text());
    s.Start = S8(StartEdit->text());
    s.End = S8(EndEdit->text());
    s.Note = NoteEdit->text().toStdString();
    std::optional<int64_t> cash, cashSpins, heldSpins, jackpots, ballsOut, saved, heldBalls,
        startCount, endCount;
    // The results of these calls are not looked at: a failure shows in `problem`, and the amount
    // stays empty. All fields are read even after an error, so the session is as complete as the
    // typing allows.
    ReadAmount(CashEdit, "現金投資", false, cash, problem);
    ReadAmount(CashSpinsEdit, "現金の回転数", false, cashSpins, problem);
    ReadAmount(HeldSpinsEdit, "持ち玉の回転数", true, heldSpins, problem);
    ReadAmount(JackpotsEdit, "大当り回数", true, jackpots, problem);
    ReadAmount(BallsOutEdit, "交換した玉数", true, ballsOut, problem);
    ReadAmount(SavedBallsEdit, "貯玉再プレイの玉数", true, saved, problem);
    ReadAmount(HeldBallsEdit, "持ち玉で打った玉数", true, heldBalls, problem);
    ReadAmount(StartCountEdit, "座った時のデータカウンタ", true, startCount, problem);
    ReadAmount(EndCountEdit, "やめた時のデータカウンタ", true, endCount, problem);
    // The zeros let FormChange compute figures from a half-filled form. They do not hide a missing
    // required amount, as `problem` is already set by then.
    s.Cash = cash.value_or(0);
    s.CashSpins = cashSpins.value_or(0);
    s.HeldSpins = heldSpins.value_or(0);
    // Passed on as optional, like the held balls below, so "not given" reaches the calculation and
    // the journal as such and not as 0.
    s.Jackpots = jackpots;
    s.BallsOut = ballsOut.value_or(0);
    s.SavedBallsUsed = saved.value_or(0);
    s.HeldBalls = heldBalls;
    s.StartCount = startCount.value_or(0);
    s.EndCount = endCount.value_or(0);
    // Each check runs only while no problem was found, from simple to involved: the amounts,
    // machine and hall, the day as a whole, and last the machine's data. `field` is filled by the
    // last two at most; a problem found before them leaves it empty.
    if (problem.empty() && s.Machine.empty())
        problem = "機種を選んでください（ライブラリにない機種は「その場で作る」で作れます）";
    if (problem.empty() && s.Hall.empty())
        problem = "ホールを選んでください";
    if (problem.empty())
        problem = SessionProblem(s, field);
    if (problem.empty())
        problem = FCalculator.SpecProblem(s, field);
    return s;
}

QLineEdit* TJournalWindow::FieldEdit(const std::string& field) const
{
    // The keys are those the checks at the end of FormSession report. A key that is not in this
    // table gives nullptr, and StoreForm then leaves the focus where it is.
    const std::pair<const char*, QLineEdit*> edits[] = {{"cash", CashEdit},
                                                        {"cash_spins", CashSpinsEdit},
                                                        {"held_spins", HeldSpinsEdit},
                                                        {"balls_out", BallsOutEdit},
                                                        {"saved_balls_used", SavedBallsEdit},
                                                        {"held_balls", HeldBallsEdit},
                                                        {"start_count", StartCountEdit},
                                                        {"end_count", EndCountEdit}};
    for (const auto& [name, edit] : edits)
        if (field == name)
            return edit;
    return nullptr;
}

void TJournalWindow::FormChange()
{
    if (FFilling)
        return;
    // The delay is optional, so it is tested first. FillForm ends here too, so a form filled by
    // the program starts it just as typing does.
    if (FRecoveryDelay)
        FRecoveryDelay->start();
    std::string problem;
    const JournalSession s = FormSession(problem);
    // The figures follow every keystroke; fields not yet filled count as 0 meanwhile.
    const SessionFigures f = FCalculator.Compute(s);
    RateLabel->setText(f.SpinRateMeasured ? TJournalWindowModel::SpinRateText(f) + U(" 回/千円")
                                          : QStringLiteral("-"));
    ResultLabel->setText(SignedYen(f.Result));
    if (f.WorkKnown) {
        WorkLabel->setText(SignedYen(f.WorkDone) + U("（") +
                           TJournalWindowModel::YenText(f.WorkDoneLow) + U("〜") +
                           TJournalWindowModel::YenText(f.WorkDoneHigh) + U("）"));
        LuckLabel->setText(SignedYen(f.Luck));
    } else {
        WorkLabel->setText(QStringLiteral("-"));
        LuckLabel->setText(QStringLiteral("-"));
    }
    // Money below zero in red, as in the list and the totals.
    const std::pair<QLabel*, bool> money[] = {{ResultLabel, f.Result < 0},
                                              {WorkLabel, f.WorkKnown && f.WorkDone < 0},
                                              {LuckLabel, f.WorkKnown && f.Luck < 0}};
    // Red needs both a negative value and a text that begins with a minus, so a loss shown without
    // a sign stays in the normal colour. The normal colour is set each time, because the label may
    // still be red from the day before.
    for (const auto& [label, negative] : money) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, negative && label->text().startsWith(u'-')
                                                   ? QColor(Qt::red)
                                                   : this->palette().color(QPalette::WindowText));
        label->setPalette(palette);
    }
    // A day whose work done has no value (a machine the theory cannot judge) is still a day:
    // it may be stored with its result.
    SaveButton->setEnabled(FJournal && problem.empty());
    // After the save button was set, so this explanation appears in the problem line without
    // blocking the button.
    if (problem.empty() && !f.WorkKnown)
        problem = f.WorkProblem;
    ProblemLabel->setText(Q8(problem));
}

void TJournalWindow::NewButtonClick()
{
    if (AskAboutTyping(false))
        StartNewForm();
}

void TJournalWindow::StartNewForm()
{
    // Asked anew for each new form, so it starts from the hall and machine chosen in the main
    // window at that moment. Without the function the form starts from an empty JournalStart.
    const JournalStart start = FCurrent ? FCurrent() : JournalStart{};
    // The day at the hall's play hours; the player changes them when the day was another.
    const JournalSession s =
        SessionFrom(start, QDate::currentDate().toString(Qt::ISODate).toStdString());
    FFilling = true;
    SessionView->clearSelection();
    FFilling = false;
    FillForm(s);
    DateEdit->setFocus();
}

bool TJournalWindow::ReportWriteProblem(const EJournalError& error)
{
    // The message promises that the input is still there, so callers must not refill the form
    // after calling this. The result is false throughout, which lets StoreForm return it directly.
    Ui().MessageBox(this, Q8(error.what()) + U("\n入力した内容はそのまま残っています。"),
                    U("稼働記録"), MsgIcon::Error, MsgButtons::Ok);
    return false;
}

void TJournalWindow::SaveButtonClick()
{
    StoreForm();
}

bool TJournalWindow::StoreForm()
{
    std::string problem, field;
    JournalSession s = FormSession(problem, &field);
    // Checked here again although the save button is off while a problem stands: Enter in a field
    // and the question about unsaved typing both come here without the button.
    if (!problem.empty()) {
        Ui().MessageBox(this, Q8(problem), U("稼働記録"), MsgIcon::Warning, MsgButtons::Ok);
        // The field to mend, ready to be typed over; the rest of the form stays as typed.
        if (QLineEdit* edit = FieldEdit(field)) {
            edit->setFocus();
            edit->selectAll();
        }
        return false;
    }
    try {
        // The same day stored twice is one day, unless the user says it was two.
        if (s.Id == 0 && !FJournal->SameDays(s).empty() &&
            Ui().MessageBox(this, U("同じ日の同じ記録がすでにあります。もう一度記録しますか？"),
                            U("稼働記録"), MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
            return false;
        // Id 0 marks a day the journal does not hold yet. Add's result goes into the local
        // session, and FillForm below carries it into FEditing, so the next save updates this day
        // and adds no second one.
        if (s.Id == 0)
            s.Id = FJournal->Add(s);
        else
            FJournal->Update(s);
    } catch (const EJournalError& e) {
        // If Add throws, the assignment above did not happen and the id is still 0; an id other
        // than 0 therefore means that Update failed.
        if (s.Id != 0 && e.Problem == JournalProblem::BadSession) {
            // Deleted by another program while it was being edited: what the form holds is
            // kept, and the next press stores it as a new session.
            FEditing.Id = 0;
            SaveButton->setText(U("追加(&S)"));
            DeleteButton->setEnabled(false);
            Ui().MessageBox(this,
                            U("この記録は別のプログラムで削除されていました。入力した内容は"
                              "そのまま残っています。「追加」で新しい記録として保存できます。"),
                            U("稼働記録"), MsgIcon::Warning, MsgButtons::Ok);
            return false;
        }
        return ReportWriteProblem(e);
    }
    // The day may lie outside the current filter; then no row is selected, but the form still
    // shows it.
    RefreshAll(s.Id);
    // Makes the stored texts the new base of comparison, so FormChanged is false from here on, and
    // turns the button from adding to saving.
    FillForm(s);
    return true;
}

void TJournalWindow::DeleteButtonClick()
{
    // A new day has nothing in the journal to delete.
    if (FEditing.Id == 0)
        return;
    const QString question = U("この記録（") + Q8(FEditing.Date) + U(" ") + Q8(FEditing.Machine) +
                             U("）を削除しますか？");
    if (Ui().MessageBox(this, question, U("稼働記録"), MsgIcon::Question, MsgButtons::YesNo) !=
        MsgResult::Yes)
        return;
    try {
        FJournal->Delete(FEditing.Id);
    } catch (const EJournalError& e) {
        ReportWriteProblem(e);
        return;
    }
    RefreshAll();
    // The form is replaced without asking about typing: the day it held was just deleted on the
    // user's word.
    StartNewForm();
}

void TJournalWindow::SessionViewCurrentChanged()
{
    if (FFilling)
        return;
    const JournalEntry* e = Model->EntryAt(SessionView->currentIndex().row());
    if (!e)
        return;
    // Copied before the question, because a "yes" stores the form and refreshes the model, after
    // which `e` may point at an entry that is gone.
    const int64_t chosen = e->Session.Id;
    const bool go = AskAboutTyping(false);
    // Covers both ways on: selecting a row below sends this same signal again, and the handler
    // must not answer its own change.
    FFilling = true;
    if (!go) {
        // Kept: the list goes back to the day the form holds.
        const int back = FEditing.Id ? Model->RowOf(FEditing.Id) : -1;
        if (back >= 0)
            SessionView->selectRow(back);
        else
            SessionView->setCurrentIndex({});
        FFilling = false;
        return;
    }
    // Storing reads the list again, so the chosen day is found anew.
    const int row = Model->RowOf(chosen);
    if (row >= 0)
        SessionView->selectRow(row);
    FFilling = false;
    // The day can have left the list by now, for instance when storing brought in a change of
    // another program. In that case the form keeps what it shows.
    if (const JournalEntry* again = Model->EntryAt(row))
        FillForm(again->Session);
}

namespace
{

// A file that cannot be read imports nothing; rows in error are listed, and the good rows come
// in only on the user's word.
bool ImportAgreed(QWidget* parent, const CsvImport& result)
{
    // Counts on at least one error being present when FileProblem is set; the first one is the
    // reason shown.
    if (result.FileProblem) {
        Ui().MessageBox(parent,
                        Q8(result.Errors.front().Message) + U("\n何も取り込みませんでした。"),
                        U("CSV取り込み"), MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    if (result.Errors.empty())
        return true;
    // The first rows in detail; the count says how many more.
    constexpr size_t Shown = 15;
    QString text = U("次の行に誤りがあります。\n");
    // With 20 rows in error, 15 are listed here and the line below adds the other 5.
    for (size_t i = 0; i < result.Errors.size() && i < Shown; ++i)
        text += U("%1 行目: ").arg(result.Errors[i].Line) + Q8(result.Errors[i].Message) + u'\n';
    if (result.Errors.size() > Shown)
        text += U("ほか %1 行\n").arg(result.Errors.size() - Shown);
    // With no good row there is nothing to agree to, so this is a message and not a question.
    if (result.Sessions.empty()) {
        Ui().MessageBox(parent, text + U("\n何も取り込みませんでした。"), U("CSV取り込み"),
                        MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    text += U("\n正しい %1 行だけを取り込みますか？").arg(result.Sessions.size());
    return Ui().MessageBox(parent, text, U("CSV取り込み"), MsgIcon::Question, MsgButtons::YesNo) ==
           MsgResult::Yes;
}

} // namespace

void TJournalWindow::ExportButtonClick()
{
    FileDialogOptions options;
    options.Title = U("CSV書き出し");
    options.Filter = U("CSVﾌｧｲﾙ|*.csv");
    options.DefaultExt = QStringLiteral("csv");
    options.FileName = QStringLiteral("journal.csv");
    options.OverwritePrompt = true;
    const QString path = Ui().SaveFile(this, options);
    if (path.isEmpty())
        return;
    std::ostringstream text;
    // Writes the entries of the last refresh, that is the days the current filter shows, and the
    // count in the closing message is of the same entries.
    WriteJournalCsv(text, FEntries);
    // Written whole or not at all: an old file of that name stays until the new one is done.
    QSaveFile file(path);
    // The bytes are kept in a variable because both the data pointer and the size are needed while
    // writing. A short write counts as a failure, and leaving without commit() discards what was
    // written so far.
    const std::string bytes = text.str();
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        Ui().MessageBox(this, path + U(" に書き込めません"), U("CSV書き出し"), MsgIcon::Error,
                        MsgButtons::Ok);
        return;
    }
    Ui().MessageBox(this, QString::number(FEntries.size()) + U(" 件を書き出しました。"),
                    U("CSV書き出し"), MsgIcon::Information, MsgButtons::Ok);
}

void TJournalWindow::ImportButtonClick()
{
    FileDialogOptions options;
    options.Title = U("CSV取り込み");
    options.Filter = U("CSVﾌｧｲﾙ|*.csv|すべてのﾌｧｲﾙ|*");
    options.MustExist = true;
    const QStringList paths = Ui().OpenFiles(this, options);
    if (paths.isEmpty())
        return;
    // Only the first file is read, should the dialog return more than one.
    QFile file(paths.front());
    if (!file.open(QIODevice::ReadOnly)) {
        Ui().MessageBox(this, paths.front() + U(" を開けません"), U("CSV取り込み"), MsgIcon::Error,
                        MsgButtons::Ok);
        return;
    }
    ImportRows(file.readAll());
}

bool TJournalWindow::ImportRows(const QByteArray& bytes)
{
    // A view, not a copy: `bytes` has to stay alive and unchanged until the import is done.
    // ImportButtonClick passes a temporary, which lives until this call returns.
    const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (!FNames)
        FNames = std::make_shared<TJournalNames>();
    const CsvNames lookups = FNames->CsvLookups();
    // The dialog calls this again on every change, each time with a new calculator. It holds
    // `lookups` by reference and a view of the bytes, so a copy of it must not outlive this
    // method; the dialog that keeps one is a local.
    auto read = [view, &lookups](const CsvImportOptions& o) {
        TFigureCalculator calculator;
        return ReadJournalCsv(view, o, lookups, calculator);
    };
    CsvImportOptions given;
    try {
        given.Mapping = FJournal->ImportMapping();
    } catch (const EJournalError&) {
        // Without the remembered mapping the headers suggest one.
    }
    CsvImport result = read(given);
    // The journal's own export comes in without a question; a player's spreadsheet shows the
    // mapping (the remembered one, or what its headers suggest) with its first rows.
    const bool ownExport = result.Mapping.count("machine_spec") != 0 && !result.Unmatched();
    // The splitting below serves the dialog's preview. When it fails the dialog is skipped, these
    // messages are dropped, and the result of the first read goes to ImportAgreed, which shows
    // what that read reported.
    std::string utf8, problem;
    std::vector<CsvRecord> records;
    int badLine = 0;
    if (!ownExport && CsvTextAsUtf8(view, utf8, problem) &&
        SplitCsvRecords(utf8, records, badLine) && !records.empty()) {
        TJournalImportDialog dialog(records, given, read, FNames->HallNames(),
                                    FNames->MachineNames(), this);
        dialog.SetMachineMaker([this](const std::string& name) { return MakeImportMachine(name); });
        // FShowImportDialog, when set, stands in for the modal dialog and decides by its result. A
        // refusal ends the import before anything is written, the column mapping included.
        if (!(FShowImportDialog ? FShowImportDialog(dialog) : dialog.exec() == QDialog::Accepted))
            return false;
        // Replaces the first read, which knew nothing of the columns and names chosen in the
        // dialog.
        result = dialog.Result();
    }
    // Nothing is stored without agreement, and true comes back only when the days were stored.
    return ImportAgreed(this, result) && StoreImport(result);
}

std::optional<std::string> TJournalWindow::MakeImportMachine(const std::string& name)
{
    // FMakeQuickMachine, when set, takes the place of the entry dialog and is not given the name.
    // No sheet means the user cancelled, and the name stays unmatched.
    const std::optional<Sheet> sheet =
        FMakeQuickMachine ? FMakeQuickMachine(*this) : RunQuickEntry(name);
    if (!sheet)
        return std::nullopt;
    JournalStart machine;
    StartOnSheet(*sheet, machine);
    FQuickMachines.push_back(machine);
    FNames->AddMachine(machine);
    // The machine's own name, which may differ from the one in the file if the user changed it
    // while making the machine; the dialog needs this one for its choice.
    return machine.Machine;
}

bool TJournalWindow::StoreImport(const CsvImport& result)
{
    JournalImport added;
    try {
        added = FJournal->AddNew(result.Sessions);
        FJournal->KeepImportMapping(result.Mapping);
    } catch (const EJournalError& e) {
        Ui().MessageBox(this, Q8(e.what()) + U("\n何も取り込みませんでした。"), U("CSV取り込み"),
                        MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    // The form is not refilled, so a day being typed during the import is kept, and its row is
    // selected again if it has one.
    RefreshAll(FEditing.Id);
    QString text = U("%1 件を取り込みました。").arg(added.Ids.size());
    // Two different counts: days the journal already held, and rows the user chose to leave out in
    // the dialog. With 22 days added, 3 already there and 5 left out, the message has three lines;
    // a count of 0 gets none.
    if (added.Skipped > 0)
        text += U("\nすでに記録にある %1 件は取り込んでいません。").arg(added.Skipped);
    if (result.Skipped > 0)
        text += U("\n取り込まないことにした %1 行は取り込んでいません。").arg(result.Skipped);
    Ui().MessageBox(this, text, U("CSV取り込み"), MsgIcon::Information, MsgButtons::Ok);
    return true;
}

void OpenJournalWindow(TMainWindowFacade& owner)
{
    // The main window has at most one journal window as its direct child. Once made it is found
    // here and shown again, so the journal is not opened a second time.
    auto* window =
        owner.Window()->findChild<TJournalWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        TMainWindowFacade* form = &owner;
        // Runs each time a new form is started, not only now. It holds a bare pointer to the
        // facade, which therefore has to outlive the window.
        auto current = [form] {
            JournalStart start;
            TPFile& file = form->Library();
            // The hall comes first and the machine is added to the same start. When neither branch
            // below applies, the day begins with only what this call gave.
            StartAtHall(file.Settings(), file.ConditionName(), file.Conditions(), start);
            if (form->SheetsShown()) {
                // A sheet node is current: the day is played on its selected sheet, stored as
                // the sheet's own text so a later edit of the file changes no stored day.
                if (const Sheet* sheet = form->SelectedSheet())
                    StartOnSheet(*sheet, start);
            } else if (form->MachineAvailable() && file.CurrentFile() >= 0 &&
                       file.CurrentRecord() >= 0 &&
                       file.CurrentRecord() < file.Lines(file.CurrentFile()).Count()) {
                StartOnClassic(file.Lines(file.CurrentFile())[file.CurrentRecord()], start);
            }
            return start;
        };
        window = new TJournalWindow(DefaultJournalPath(), current, owner.Window());
        window->SetNames(std::make_shared<TJournalNames>(owner.Library().Settings()));
        const SettingsPlace place = LocateSettings(ExecutableFolder());
        // Without a state folder of its own, the text kept for recovery goes beside the journal in
        // the data folder.
        const std::filesystem::path state = place.StateFolder.empty()
                                                ? std::filesystem::path(place.DataFolder)
                                                : std::filesystem::path(place.StateFolder);
        std::error_code error;
        // With the error code passed in, a folder that cannot be created raises no exception and
        // shows no message; the window opens all the same.
        std::filesystem::create_directories(state, error);
        // Set before OpenJournal, which ends by offering the recovery and needs the path by then.
        window->SetRecoveryPath((state / "Tsryn.journal-form").string());
        // The font size setting, now and whenever the options change it.
        window->ApplyFontSize(owner.FontSize());
        // Once the font is set, so the first size fits it. Later changes of the setting go through
        // ApplyFontSize alone and leave the window at the size the user gave it.
        window->SizeToFont();
        owner.FollowFontSize(window, [window](int size) { window->ApplyFontSize(size); });
        if (!window->OpenJournal()) {
            // Deleted and not merely hidden: left in place it would be found by the next call and
            // shown without a journal. As it is, the next call starts afresh and tries to open it
            // again.
            delete window;
            return;
        }
    }
    // For a window that already existed, becoming active leads through changeEvent to
    // RefreshIfChanged, so days written since are read without a call here.
    window->show();
    window->raise();
    window->activateWindow();
}
