/*
 * Runs the dialog that turns the figures of a machine's spec table into a calculation sheet.
 * SetSpec writes a QuickSpec into the widgets and ReadSpec reads one back. Between the two, an
 * edit leads to Refresh, which reads the fields, builds the sheet, marks the problems, recomputes
 * the theoretical figures and enables OK only when nothing is marked. FFilling silences that chain
 * while SetSpec fills the fields, and FTouched records that the player has changed a figure, after
 * which choosing another kind no longer loads its template. FResult keeps the last sheet built,
 * and FStart the starting entry that reject compares with before it closes.
 */
#include "ui/sheets/TQuickEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/HallTerms.h"
#include "platform/ConvertError.h"
#include "platform/NumberText.h"
#include "platform/TypedNumber.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"
#include "ui/sheets/TQuickEntrySplit.h"

namespace
{

// The rule has no selector, so Qt also applies it to the children of the widget it is set on. Put
// it on single fields, not on containers.
const char* const ProblemStyle = "background: rgb(255, 210, 210);";

// The kinds in the order of the choice list.
constexpr QuickKind Kinds[] = {QuickKind::St, QuickKind::Loop, QuickKind::Mixed, QuickKind::Lt,
                               QuickKind::Amadeji};
// Runs parallel to Kinds: the combo box index picks the name here and the QuickKind there. A kind
// added or moved in one array needs the same change in the other, or the list shows one kind and
// Kind() returns another.
const char* const KindNames[] = {"ST", "確変ループ (次回まで)", "1種2種混合", "LT (上位RUSHあり)",
                                 "甘デジ"};

QString Number(double value)
{
    // Fifteen significant digits bring a typed decimal back as it was: 319.7 shows as "319.7",
    // where 17 digits would show the binary rounding error. The 'g' format also drops trailing
    // zeros, so 4.0 shows as "4".
    return QString::number(value, 'g', 15);
}

// A number field; its width follows the dialog's font once placed (FitToScreen).
QLineEdit* NumberEdit(int chars)
{
    auto* edit = new QLineEdit;
    // The width is only noted here, in characters. FitToScreen reads the property back and turns
    // it into pixels once the dialog's font applies.
    edit->setProperty("chars", chars);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// A field with its unit after it, as one row of a form.
QWidget* WithUnit(QWidget* field, const char* unit)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    layout->addWidget(new QLabel(U(unit)));
    layout->addStretch();
    // The row's label puts the focus in the field.
    row->setFocusProxy(field);
    // The layout makes this row the field's parent. ShowKind relies on that when it hides the
    // number of spins: it hides the parent, so the unit goes with the field.
    return row;
}

// An odds field: "1/" before the number, as a maker's sheet prints it.
QWidget* OddsField(QWidget* field)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("1/")));
    layout->addWidget(field);
    layout->addStretch();
    row->setFocusProxy(field);
    return row;
}

// A field's label with the mnemonic the form gives it.
QString Label(QuickField field, QuickKind kind, char mnemonic)
{
    // The letter follows the text in brackets, as in "(&N)". The dialog's own labels, check boxes
    // and buttons use each letter once, counting R and S in ShowKind and O and C on the buttons. A
    // letter used twice would make Alt with it only move the focus between the two.
    return QString::fromStdString(QuickFieldLabel(field, kind)) + U("(&") + QLatin1Char(mnemonic) +
           U(")");
}

// Takes a share of 1, not a percentage: 0.815 gives "81.5 %".
QString Percent(double share)
{
    return QString::fromStdString(Format("%.1f %%", share * 100));
}

// An absent value reads "-", so a border that has no value is not mistaken for 0.
QString Spins(const std::optional<double>& spins)
{
    return spins ? QString::fromStdString(Format("%.1f 回/千円", *spins)) : U("-");
}

} // namespace

// The order of the steps matters. The font comes before the widgets, because BuildFigures and
// FitToScreen measure with it. The fields are filled before the signals are connected, so the
// template does not count as the player's input.
TQuickEntry::TQuickEntry(const ConditionSet& set, const HallRules& rules, int fontSize,
                         QWidget* parent)
    : QDialog(parent), FSet(set), FRules(rules)
{
    setWindowTitle(U("かんたん入力"));
    setFont(QFont(WindowFontFamily, fontSize));
    SetHelpTopic(this, HelpTopic::QuickEntry);
    BuildWidgets();
    // The hall's 削り to start from; a machine of its own 削り is typed over it.
    QuickSpec start = QuickDefaults(QuickKind::St);
    start.Cut = rules.Cut;
    SetSpec(start);
    FitToScreen();
    // Read back from the fields rather than copied from `start`, so that both sides of the
    // comparison in reject went through the same formatting and parsing. A difference then comes
    // from an edit, not from rounding or trimming.
    FStart = Spec();
    ConnectSignals();
    Refresh();
    NameEdit->setFocus(Qt::OtherFocusReason);
    NameEdit->selectAll();
}

// Creates the input side and returns it for the scroll area. The widgets are made without a
// parent; adding them to the layouts gives them one, so the dialog deletes them and the member
// pointers own nothing.
QWidget* TQuickEntry::BuildFields()
{
    // The labels set here stay the same for every kind. The two that change with the kind, the
    // rush's odds and spins, are left empty in BuildRushBoxes and written by ShowKind.
    const QuickKind st = QuickKind::St;
    NameEdit = new QLineEdit;
    KindCombo = new QComboBox;
    for (const char* name : KindNames)
        KindCombo->addItem(U(name));
    auto* top = new QFormLayout;
    top->addRow(Label(QuickField::Name, st, 'N'), NameEdit);
    top->addRow(U("種類(&K)"), KindCombo);

    NormalOddsEdit = NumberEdit(8);
    HesoPrizeEdit = NumberEdit(3);
    auto* normalBox = new QGroupBox(U("通常時"));
    auto* normal = new QFormLayout(normalBox);
    normal->addRow(Label(QuickField::NormalOdds, st, 'P'), OddsField(NormalOddsEdit));
    normal->addRow(Label(QuickField::HesoPrize, st, 'E'), WithUnit(HesoPrizeEdit, "玉"));

    // Must run before the layout below is filled: it also creates UpperBox, which it does not
    // return.
    QGroupBox* rushBox = BuildRushBoxes();
    QGroupBox* jitanBox = BuildJitanBox();

    CutEdit = NumberEdit(5);
    auto* cutRow = new QFormLayout;
    // WithUnit takes a plain char pointer into temporary strings. They live until the end of this
    // statement, and U copies the text into the label before that.
    cutRow->addRow(
        Label(QuickField::Cut, st, 'W'),
        WithUnit(CutEdit, Format("玉 (ホールの値 %s玉; 実出玉 = 表記出玉 − ラウンド × 削り)",
                                 Number(FRules.Cut).toStdString().c_str())
                              .c_str()));
    HesoSplit = new TQuickEntrySplit(U("ヘソの振り分け(&H)"), U("ヘソに行を追加(&1)"));
    RushSplit = new TQuickEntrySplit(U("RUSH中の振り分け(&B)"), U("RUSH中に行を追加(&2)"));
    UpperSplit = new TQuickEntrySplit(U("上位RUSH中の振り分け(&V)"), U("上位RUSH中に行を追加(&3)"));

    auto* fields = new QWidget;
    auto* layout = new QVBoxLayout(fields);
    layout->addLayout(top);
    layout->addWidget(normalBox);
    layout->addWidget(rushBox);
    layout->addWidget(UpperBox);
    layout->addWidget(jitanBox);
    layout->addLayout(cutRow);
    layout->addWidget(HesoSplit);
    layout->addWidget(RushSplit);
    layout->addWidget(UpperSplit);
    layout->addStretch();
    return fields;
}

// The rush's fields, and those of the upper rush (UpperBox) that LT machines show.
QGroupBox* TQuickEntry::BuildRushBoxes()
{
    const QuickKind st = QuickKind::St;
    RushOddsEdit = NumberEdit(8);
    RushSpinsEdit = NumberEdit(6);
    RemainingEdit = NumberEdit(3);
    SupportNetEdit = NumberEdit(5);
    auto* rushBox = new QGroupBox(U("RUSH"));
    auto* rush = new QFormLayout(rushBox);
    FRushOddsLabel = new QLabel;
    // A form sets the buddy only for labels it makes from a text. These are made by hand because
    // their text changes, so without this call their Alt keys would not reach the fields.
    FRushOddsLabel->setBuddy(RushOddsEdit);
    FRushSpinsLabel = new QLabel;
    FRushSpinsLabel->setBuddy(RushSpinsEdit);
    rush->addRow(FRushOddsLabel, OddsField(RushOddsEdit));
    rush->addRow(FRushSpinsLabel, WithUnit(RushSpinsEdit, "回転"));
    rush->addRow(Label(QuickField::Remaining, st, 'Z'), WithUnit(RemainingEdit, "個"));
    rush->addRow(Label(QuickField::SupportNet, st, 'D'), WithUnit(SupportNetEdit, "玉/回転"));

    UpperOddsEdit = NumberEdit(8);
    UpperSpinsEdit = NumberEdit(6);
    UpperBox = new QGroupBox(U("上位RUSH"));
    auto* upper = new QFormLayout(UpperBox);
    upper->addRow(Label(QuickField::UpperOdds, st, 'U'), OddsField(UpperOddsEdit));
    upper->addRow(Label(QuickField::UpperSpins, st, 'I'),
                  WithUnit(UpperSpinsEdit, "回転 (空欄: 次回まで)"));
    return rushBox;
}

// The trigger, the spins and the counting check box depend on YutimeCheck: YutimeChanged enables
// them with it, and ReadSpec skips them while it is off.
QGroupBox* TQuickEntry::BuildJitanBox()
{
    const QuickKind st = QuickKind::St;
    JitanEdit = NumberEdit(6);
    YutimeCheck = new QCheckBox(U("遊タイムあり(&Y)"));
    YutimeTriggerEdit = NumberEdit(6);
    YutimeSpinsEdit = NumberEdit(6);
    YutimeCountsCheck = new QCheckBox(U("時短中の回転も数える(&A)"));
    auto* jitanBox = new QGroupBox(U("時短・遊タイム"));
    auto* jitan = new QFormLayout(jitanBox);
    jitan->addRow(Label(QuickField::Jitan, st, 'J'), WithUnit(JitanEdit, "回転 (空欄: なし)"));
    jitan->addRow(YutimeCheck);
    jitan->addRow(Label(QuickField::YutimeTrigger, st, 'T'),
                  WithUnit(YutimeTriggerEdit, "回転 (大当りなしで)"));
    jitan->addRow(Label(QuickField::YutimeSpins, st, 'L'), WithUnit(YutimeSpinsEdit, "回転"));
    jitan->addRow(YutimeCountsCheck);
    return jitanBox;
}

QWidget* TQuickEntry::BuildFigures()
{
    auto* box = new QGroupBox(U("スペック表の数値 (理論値)"));
    auto* form = new QFormLayout(box);
    // A field that does not fit beside its label moves below it, which the narrow side column
    // needs for its long captions.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    auto label = [] {
        auto* l = new QLabel;
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    ContinuationLabel = label();
    UpperContinuationLabel = label();
    EntryLabel = label();
    ChainLabel = label();
    BallsLabel = label();
    EqualBorderLabel = label();
    SetBorderLabel = label();
    form->addRow(U("RUSH継続率"), ContinuationLabel);
    form->addRow(U("上位RUSH継続率"), UpperContinuationLabel);
    form->addRow(U("RUSH突入率"), EntryLabel);
    form->addRow(U("平均連チャン"), ChainLabel);
    form->addRow(U("期待出玉 (初当り1回)"), BallsLabel);
    form->addRow(U("等価ボーダー"), EqualBorderLabel);
    // The caption is composed once from the hall's terms. Refresh rewrites only the value beside
    // it.
    form->addRow(QString::fromStdString("ボーダー (" +
                                        ExchangeTerm(ExchangeRate(FRules, FSet), FRules.Lend) +
                                        "・現金)"),
                 SetBorderLabel);
    auto* note = new QLabel(U("突入率は時短の引き戻しを含み、期待出玉は遊タイムを除きます。"
                              "ボーダーは遊タイムを含みます。"));
    note->setWordWrap(true);
    form->addRow(note);

    ProblemList = new QListWidget;
    // A message is a sentence: wrapped at the box's width, never cut at its right edge.
    ProblemList->setWordWrap(true);
    ProblemList->setTextElideMode(Qt::ElideNone);
    ProblemList->setResizeMode(QListView::Adjust);
    ProblemList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is held between three and six text lines high, so many problems scroll inside it
    // instead of pushing the figures away.
    ProblemList->setMinimumHeight(fontMetrics().height() * 3);
    ProblemList->setMaximumHeight(fontMetrics().height() * 6);
    auto* side = new QWidget;
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(new QLabel(U("入力の誤り")));
    layout->addWidget(ProblemList);
    layout->addStretch(1);
    return side;
}

// Puts the fields in a scroll area, with the figures beside it and the buttons below. The
// direction of FBody is provisional: FitToScreen decides it from the screen's width.
void TQuickEntry::BuildWidgets()
{
    Scroll = new QScrollArea;
    Scroll->setWidget(BuildFields());
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);
    // Keeps the scroll area itself from taking the focus, so Tab goes from field to field.
    Scroll->setFocusPolicy(Qt::NoFocus);
    QWidget* side = BuildFigures();
    FSide = side;

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    OkButton->setText(U("作成(&O)"));
    buttons->button(QDialogButtonBox::Cancel)->setText(U("キャンセル(&C)"));
    // OK goes through OkButtonClick instead of straight to accept, so the entry is checked once
    // more before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TQuickEntry::OkButtonClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &TQuickEntry::reject);

    FBody = new QBoxLayout(QBoxLayout::LeftToRight);
    FBody->addWidget(Scroll, 1);
    FBody->addWidget(side, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(FBody, 1);
    layout->addWidget(buttons);
}

// Fixes the field widths first, since the size hints read afterwards depend on them. Then it picks
// the layout and limits the window to the screen, with 200 pixels as the least size in either
// direction.
void TQuickEntry::FitToScreen()
{
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int em = fontMetrics().horizontalAdvance(U("機"));
    // An edit without the "chars" property reads 0 and keeps its own width. With digits 8 pixels
    // wide, a field of 8 characters becomes 8 * 9 + 14 = 86 pixels.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (const int chars = edit->property("chars").toInt(); chars > 0)
            edit->setFixedWidth(digit * (chars + 1) + 14);
    NameEdit->setMinimumWidth(em * 12);
    // The figures beside the fields where the screen is wide enough, else below them; the
    // fields scroll in what is left, so the buttons and the figures always stay in sight.
    const QSize screen = Ui().ScreenSize();
    const int fieldsWidth =
        Scroll->widget()->sizeHint().width() + Scroll->verticalScrollBar()->sizeHint().width();
    const int sideWidth = em * 18;
    // With fields 700 wide and a side column of 288, the sum is 1048: a screen of 1280 puts them
    // side by side in a window 1028 wide, while one of 1024 stacks them in a window 740 wide.
    const bool sideBySide = fieldsWidth + sideWidth + 60 <= screen.width();
    FBody->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked, the figures may use the whole width, so the limit is lifted, and the fields lose
    // their minimum width so that the window can still fit a narrow screen.
    FSide->setMaximumWidth(sideBySide ? sideWidth : QWIDGETSIZE_MAX);
    Scroll->setMinimumWidth(sideBySide ? fieldsWidth : 0);
    const int fieldsHeight = Scroll->widget()->sizeHint().height();
    const int width = sideBySide ? fieldsWidth + sideWidth + 40 : fieldsWidth + 40;
    const int height = (sideBySide ? std::max(fieldsHeight, FSide->sizeHint().height())
                                   : fieldsHeight + FSide->sizeHint().height()) +
                       100;
    resize(std::max(200, std::min(screen.width() - 40, width)),
           std::max(200, std::min(screen.height() - 80, height)));
}

// Called once, after the first SetSpec. The figures get two connections, one that sets FTouched
// and one to Refresh; the name gets only the second.
void TQuickEntry::ConnectSignals()
{
    // A figure the player changes ends the templates: a kind chosen afterwards keeps the
    // fields (the name is no figure of a template).
    const auto touched = [this] {
        // textChanged and toggled also fire when the program sets a value, so without this test
        // SetSpec would mark its own template as touched.
        if (!FFilling)
            FTouched = true;
    };
    for (QLineEdit* edit :
         {NormalOddsEdit, HesoPrizeEdit, RushOddsEdit, RushSpinsEdit, RemainingEdit, SupportNetEdit,
          UpperOddsEdit, UpperSpinsEdit, JitanEdit, YutimeTriggerEdit, YutimeSpinsEdit, CutEdit})
        connect(edit, &QLineEdit::textChanged, this, touched);
    for (QCheckBox* check : {YutimeCheck, YutimeCountsCheck})
        connect(check, &QCheckBox::toggled, this, touched);
    for (TQuickEntrySplit* split : {HesoSplit, RushSplit, UpperSplit})
        connect(split, &TQuickEntrySplit::Changed, this, touched);
    for (QLineEdit* edit : {NameEdit, NormalOddsEdit, HesoPrizeEdit, RushOddsEdit, RushSpinsEdit,
                            RemainingEdit, SupportNetEdit, UpperOddsEdit, UpperSpinsEdit, JitanEdit,
                            YutimeTriggerEdit, YutimeSpinsEdit, CutEdit})
        connect(edit, &QLineEdit::textChanged, this, &TQuickEntry::Refresh);
    for (QCheckBox* check : {YutimeCheck, YutimeCountsCheck})
        connect(check, &QCheckBox::toggled, this, &TQuickEntry::Refresh);
    connect(YutimeCheck, &QCheckBox::toggled, this, &TQuickEntry::YutimeChanged);
    for (TQuickEntrySplit* split : {HesoSplit, RushSplit, UpperSplit})
        connect(split, &TQuickEntrySplit::Changed, this, &TQuickEntry::Refresh);
    connect(KindCombo, &QComboBox::currentIndexChanged, this, &TQuickEntry::KindChanged);
}

// Falls back to ST when nothing is selected (index -1), so callers need no check of their own.
QuickKind TQuickEntry::Kind() const
{
    const int i = KindCombo->currentIndex();
    return i >= 0 && i < static_cast<int>(std::size(Kinds)) ? Kinds[i] : QuickKind::St;
}

// Writes every field, those hidden for the kind included, and then brings the enabled and visible
// states into line. The closing ShowKind also refreshes, so one call leaves the problems and the
// figures up to date.
void TQuickEntry::SetSpec(const QuickSpec& spec)
{
    // Each setter below may emit a signal. Until the flag is cleared Refresh returns at once, so
    // no half-filled entry is built, and KindChanged does not load a template over the spec being
    // written.
    FFilling = true;
    for (size_t i = 0; i < std::size(Kinds); ++i)
        if (Kinds[i] == spec.Kind)
            KindCombo->setCurrentIndex(static_cast<int>(i));
    NameEdit->setText(QString::fromStdString(spec.Name));
    NormalOddsEdit->setText(Number(spec.NormalOdds));
    HesoPrizeEdit->setText(QString::number(spec.HesoPrize));
    RushOddsEdit->setText(Number(spec.Rush.Odds));
    RushSpinsEdit->setText(spec.Rush.Spins ? QString::number(*spec.Rush.Spins) : QString());
    RemainingEdit->setText(QString::number(spec.Remaining));
    SupportNetEdit->setText(Number(spec.SupportNet));
    // A kind without an upper rush still fills the hidden upper fields, with the LT template, so
    // they hold usable figures if the player switches to LT later. The argument of value_or is
    // evaluated in every case, so the LT defaults must always have an upper rush, or value()
    // throws whatever the kind.
    const QuickRush upper = spec.Upper.value_or(QuickDefaults(QuickKind::Lt).Upper.value());
    UpperOddsEdit->setText(Number(upper.Odds));
    UpperSpinsEdit->setText(upper.Spins ? QString::number(*upper.Spins) : QString());
    JitanEdit->setText(spec.Jitan ? QString::number(*spec.Jitan) : QString());
    YutimeCheck->setChecked(spec.Yutime.has_value());
    // Without a 遊タイム the fields still get sample figures. They stay disabled and unread until the
    // box is ticked.
    const QuickYutime yutime = spec.Yutime.value_or(QuickYutime{950, 1214, false});
    YutimeTriggerEdit->setText(QString::number(yutime.Trigger));
    YutimeSpinsEdit->setText(QString::number(yutime.Spins));
    YutimeCountsCheck->setChecked(yutime.CountsJitan);
    CutEdit->setText(Number(spec.Cut));
    HesoSplit->SetRows(spec.Heso);
    RushSplit->SetRows(spec.Rush.Rows);
    UpperSplit->SetRows(upper.Rows);
    FFilling = false;
    // Called directly because toggled is not emitted when the check box already had the state, nor
    // before the signals are connected.
    YutimeChanged();
    ShowKind();
}

void TQuickEntry::YutimeChanged()
{
    for (QWidget* field :
         std::initializer_list<QWidget*>{YutimeTriggerEdit, YutimeSpinsEdit, YutimeCountsCheck})
        field->setEnabled(YutimeCheck->isChecked());
}

// Loads the chosen kind's template or only adapts the visible fields, depending on FTouched.
// SetSpec selects the index that is already current, so it does not lead back here.
void TQuickEntry::KindChanged()
{
    if (!FFilling && !FTouched) {
        // Fields still holding a kind's template take the chosen kind's (an LT its upper rush,
        // a 甘デジ its odds and balls), keeping the name typed; once the player typed a figure,
        // every field stays as typed.
        QuickSpec next = QuickDefaults(Kind());
        next.Name = NameEdit->text().toStdString();
        // The template's own cut gives way to the hall's, as in the constructor.
        next.Cut = FRules.Cut;
        SetSpec(next);
        Refresh();
        return;
    }
    ShowKind();
}

// Only shows, hides and relabels. Text in a hidden field is kept, so changing the kind and back
// loses nothing, and ReadSpec leaves the hidden fields out.
void TQuickEntry::ShowKind()
{
    const QuickKind kind = Kind();
    const bool lt = kind == QuickKind::Lt;
    FRushOddsLabel->setText(Label(QuickField::RushOdds, kind, 'R'));
    FRushSpinsLabel->setText(Label(QuickField::RushSpins, kind, 'S'));
    const bool spins = kind != QuickKind::Loop;
    FRushSpinsLabel->setVisible(spins);
    RushSpinsEdit->parentWidget()->setVisible(spins);
    UpperBox->setVisible(lt);
    UpperSplit->setVisible(lt);
    UpperContinuationLabel->setVisible(lt);
    // The form made this row's caption from a text, so no member points to it. It has to be looked
    // up and hidden apart from its value, or the caption would stay alone in the form.
    if (auto* form = qobject_cast<QFormLayout*>(UpperContinuationLabel->parentWidget()->layout()))
        if (QWidget* label = form->labelForField(UpperContinuationLabel))
            label->setVisible(lt);
    for (TQuickEntrySplit* split : {HesoSplit, RushSplit, UpperSplit})
        split->SetUpperOffered(lt);
    Refresh();
}

namespace
{

// Reads the fields of the entry; a field that holds no number is kept with its message, named
// by its label.
class TFieldReader
{
public:
    explicit TFieldReader(QuickKind kind) : FKind(kind) {}

    // `odds` selects the parser for the fields behind "1/"; the others are read as plain decimals.
    void Decimal(QLineEdit* edit, QuickField field, double& value, bool odds = false)
    {
        const std::string text = edit->text().toStdString();
        if (!(odds ? TryReadTypedOdds(text, value) : TryReadTypedFloat(text, value)))
            Fail(edit, field, "数を入力してください");
    }
    void Whole(QLineEdit* edit, QuickField field, int32_t& value)
    {
        if (!TryReadTypedInt(edit->text().toStdString(), value))
            Fail(edit, field, "整数を入力してください");
    }
    // An empty field of a count that may be absent means "none".
    std::optional<int32_t> OptionalWhole(QLineEdit* edit, QuickField field)
    {
        // Blank and unreadable differ: blank gives nullopt without a message, while a text that is
        // no whole number records a message and still returns a value. That value is not used for
        // a sheet, as Refresh builds none once a message exists.
        if (edit->text().trimmed().isEmpty())
            return std::nullopt;
        int32_t value = 0;
        Whole(edit, field, value);
        return value;
    }
    std::vector<QuickRow> Rows(const TQuickEntrySplit* split, QuickField field)
    {
        std::vector<TQuickEntrySplit::Unread> bad;
        std::vector<QuickRow> read = split->Read(bad);
        // Rows count from 0 in the code and from 1 in the message, so a bad cell with Row 0 is
        // reported as "1行目".
        for (const auto& b : bad)
            Unread.emplace_back(b.Field,
                                QString::fromStdString(QuickFieldLabel(field, FKind) + " " +
                                                       std::to_string(b.Row + 1) + "行目の" +
                                                       QuickColumnLabel(b.Column)) +
                                    U(": 数を入力してください"));
        return read;
    }

    // Messages in the order the fields were read, which is also their order in the problem list.
    std::vector<std::pair<QWidget*, QString>> Unread;

private:
    void Fail(QLineEdit* edit, QuickField field, const char* what)
    {
        Unread.emplace_back(edit, QString::fromStdString(QuickFieldLabel(field, FKind)) + U(": ") +
                                      U(what));
    }
    QuickKind FKind;
};

} // namespace

// Reads only what the chosen kind uses, so a wrong text left in a hidden or disabled field cannot
// block OK. Messages are appended to `unread`; when there are some, the returned spec is
// incomplete and must not be built.
QuickSpec TQuickEntry::ReadSpec(std::vector<Mark>& unread) const
{
    const QuickKind kind = Kind();
    TFieldReader read(kind);
    QuickSpec spec;
    spec.Kind = kind;
    spec.Name = NameEdit->text().trimmed().toStdString();
    read.Decimal(NormalOddsEdit, QuickField::NormalOdds, spec.NormalOdds, true);
    read.Whole(HesoPrizeEdit, QuickField::HesoPrize, spec.HesoPrize);
    read.Decimal(SupportNetEdit, QuickField::SupportNet, spec.SupportNet);
    read.Decimal(CutEdit, QuickField::Cut, spec.Cut);
    read.Decimal(RushOddsEdit, QuickField::RushOdds, spec.Rush.Odds, true);
    // A loop runs to the next hit and has no number of spins. Its field is hidden and Spins keeps
    // its default.
    if (kind != QuickKind::Loop)
        spec.Rush.Spins = read.OptionalWhole(RushSpinsEdit, QuickField::RushSpins);
    read.Whole(RemainingEdit, QuickField::Remaining, spec.Remaining);
    spec.Jitan = read.OptionalWhole(JitanEdit, QuickField::Jitan);
    // A typed 0 means the same as a blank field, so both give an equal spec.
    if (spec.Jitan && *spec.Jitan == 0)
        spec.Jitan.reset();
    if (YutimeCheck->isChecked()) {
        QuickYutime yutime;
        read.Whole(YutimeTriggerEdit, QuickField::YutimeTrigger, yutime.Trigger);
        read.Whole(YutimeSpinsEdit, QuickField::YutimeSpins, yutime.Spins);
        yutime.CountsJitan = YutimeCountsCheck->isChecked();
        spec.Yutime = yutime;
    }
    spec.Heso = read.Rows(HesoSplit, QuickField::HesoRows);
    spec.Rush.Rows = read.Rows(RushSplit, QuickField::RushRows);
    if (kind == QuickKind::Lt) {
        QuickRush upper;
        read.Decimal(UpperOddsEdit, QuickField::UpperOdds, upper.Odds, true);
        upper.Spins = read.OptionalWhole(UpperSpinsEdit, QuickField::UpperSpins);
        upper.Rows = read.Rows(UpperSplit, QuickField::UpperRows);
        spec.Upper = upper;
    }
    for (auto& [field, message] : read.Unread)
        unread.push_back({field, message});
    return spec;
}

// Drops the messages, so it suits comparing entries, not building a sheet.
QuickSpec TQuickEntry::Spec() const
{
    std::vector<Mark> unread;
    return ReadSpec(unread);
}

// Finds the widget to mark for a problem. A negative Row means the split as a whole, and a problem
// of the sheet itself has no widget: it gives nullptr, and its message appears in the list only.
QWidget* TQuickEntry::FieldOf(const QuickProblem& problem) const
{
    switch (problem.Field) {
    case QuickField::Name:
        return NameEdit;
    case QuickField::NormalOdds:
        return NormalOddsEdit;
    case QuickField::HesoPrize:
        return HesoPrizeEdit;
    case QuickField::SupportNet:
        return SupportNetEdit;
    case QuickField::Cut:
        return CutEdit;
    case QuickField::RushOdds:
        return RushOddsEdit;
    case QuickField::RushSpins:
        return RushSpinsEdit;
    case QuickField::UpperOdds:
        return UpperOddsEdit;
    case QuickField::UpperSpins:
        return UpperSpinsEdit;
    case QuickField::Jitan:
        return JitanEdit;
    case QuickField::Remaining:
        return RemainingEdit;
    case QuickField::YutimeTrigger:
        return YutimeTriggerEdit;
    case QuickField::YutimeSpins:
        return YutimeSpinsEdit;
    case QuickField::HesoRows:
        return problem.Row >= 0 ? HesoSplit->Field(problem.Row, problem.Column) : HesoSplit;
    case QuickField::RushRows:
        return problem.Row >= 0 ? RushSplit->Field(problem.Row, problem.Column) : RushSplit;
    case QuickField::UpperRows:
        return problem.Row >= 0 ? UpperSplit->Field(problem.Row, problem.Column) : UpperSplit;
    case QuickField::Sheet:
        break;
    }
    return nullptr;
}

// Works in two stages. Texts that cannot be read are collected first, and only an entry without
// any goes to BuildQuickSheet, whose problems are then marked the same way. A calculation error
// replaces the figures by its message but adds no mark, so OK stays enabled.
void TQuickEntry::Refresh()
{
    if (FFilling)
        return;
    std::vector<Mark> marks;
    QuickSpec spec = ReadSpec(marks);
    double cut = 0;
    // The net balls are shown even when other fields are wrong. An unreadable 削り counts as 0 here,
    // and ReadSpec has already recorded its message.
    for (TQuickEntrySplit* split : {HesoSplit, RushSplit, UpperSplit})
        split->ShowNet(TryReadTypedFloat(CutEdit->text().toStdString(), cut) ? cut : 0);
    std::optional<QuickFigures> figures;
    QString why = U("入力の誤りを直すと表示されます");
    if (marks.empty()) {
        const QuickBuild build = BuildQuickSheet(spec);
        for (const QuickProblem& problem : build.Problems)
            marks.push_back({FieldOf(problem), QString::fromStdString(problem.Message)});
        // Replaced only by a new sheet, so after a later mistake it still holds the previous one.
        // OK is disabled then, which keeps that old sheet from being accepted.
        if (build.Sheet)
            FResult = *build.Sheet;
        // The figures need no name: they show while the name is still to be typed.
        QuickSpec named = spec;
        named.Name = "-";
        // The second build runs only when the first gave no sheet. If the placeholder name does
        // not help either, the figures stay blank.
        const QuickBuild forFigures = build.Sheet ? build : BuildQuickSheet(named);
        if (forFigures.Sheet) {
            try {
                figures =
                    ComputeQuickFigures(forFigures, MakeSheetMoney(FSet, FRules, FSet.Sennen, 0));
            } catch (const ECalculationError& e) {
                // The error's text is in CP932, unlike the problem messages, which are UTF-8,
                // hence Qs here.
                why = Qs(e.Message);
            }
        }
    }
    ShowProblems(marks);
    ShowFigures(figures, why);
    OkButton->setEnabled(marks.empty());
    // Repeated on each refresh because the rows of a split, and with them its fields, can change.
    FixTabOrder();
}

// Clears the previous marks before setting the new ones, so a corrected field returns to its
// normal look. When two problems share a field, both are listed but the tool tip shows the later
// one.
void TQuickEntry::ShowProblems(const std::vector<Mark>& marks)
{
    for (const Mark& old : FMarks)
        if (old.Field) {
            old.Field->setStyleSheet(QString());
            old.Field->setToolTip(QString());
        }
    ProblemList->clear();
    for (const Mark& mark : marks) {
        ProblemList->addItem(mark.Message);
        // A whole split is marked by its title's tool tip only: its fields stay readable.
        if (mark.Field && !qobject_cast<TQuickEntrySplit*>(mark.Field))
            mark.Field->setStyleSheet(U(ProblemStyle));
        if (mark.Field)
            mark.Field->setToolTip(mark.Message);
    }
    FMarks = marks;
}

// Without figures, `why` takes the place of the first value and the others read "-", so no
// outdated number stays beside a changed entry.
void TQuickEntry::ShowFigures(const std::optional<QuickFigures>& figures, const QString& why)
{
    if (!figures) {
        for (QLabel* label : {ContinuationLabel, UpperContinuationLabel, EntryLabel, ChainLabel,
                              BallsLabel, EqualBorderLabel, SetBorderLabel})
            label->setText(U("-"));
        ContinuationLabel->setText(why);
        return;
    }
    ContinuationLabel->setText(Percent(figures->Continuation));
    UpperContinuationLabel->setText(
        figures->UpperContinuation ? Percent(*figures->UpperContinuation) : U("-"));
    EntryLabel->setText(Percent(figures->RushEntry));
    ChainLabel->setText(QString::fromStdString(Format("%.2f 回", figures->MeanChain)));
    BallsLabel->setText(QString::fromStdString(FormatFloat("0,", figures->BallsPerFirstHit)) +
                        U(" 玉"));
    EqualBorderLabel->setText(Spins(figures->EqualBorder));
    SetBorderLabel->setText(Spins(figures->SetBorder));
}

void TQuickEntry::FixTabOrder()
{
    // The screen's order, rows of a split included: Qt's default follows creation, which puts
    // an added row after the buttons.
    std::vector<QWidget*> chain = {
        NameEdit,          KindCombo,       NormalOddsEdit,    HesoPrizeEdit,
        RushOddsEdit,      RushSpinsEdit,   RemainingEdit,     SupportNetEdit,
        UpperOddsEdit,     UpperSpinsEdit,  JitanEdit,         YutimeCheck,
        YutimeTriggerEdit, YutimeSpinsEdit, YutimeCountsCheck, CutEdit};
    for (TQuickEntrySplit* split : {HesoSplit, RushSplit, UpperSplit}) {
        const std::vector<QWidget*> part = split->TabChain();
        chain.insert(chain.end(), part.begin(), part.end());
    }
    chain.push_back(OkButton);
    // Links neighbours pair by pair: A, B, C gives A to B, then B to C. Hidden and disabled fields
    // may stay in the chain, as Qt passes over them when Tab is pressed.
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// The messages of the last refresh, in the order of the list on screen.
QStringList TQuickEntry::Problems() const
{
    QStringList list;
    for (const Mark& mark : FMarks)
        list << mark.Message;
    return list;
}

// Refreshes again so that the marks and FResult belong to the fields as they are now, and stays
// open if any problem is left.
void TQuickEntry::OkButtonClick()
{
    Refresh();
    if (!FMarks.empty())
        return;
    accept();
}

// Escape and the window's close button arrive here as well as Cancel, so each of them asks before
// input is lost. The current values are compared, not FTouched: a figure changed and then restored
// closes without a question, while a different kind alone is enough to ask.
void TQuickEntry::reject()
{
    if (!(Spec() == FStart)) {
        const MsgResult answer =
            Ui().MessageBox(this, U("入力した内容を捨てて閉じますか？"), windowTitle(),
                            MsgIcon::Question, MsgButtons::YesNo);
        if (answer != MsgResult::Yes)
            return;
    }
    QDialog::reject();
}
