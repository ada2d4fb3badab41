// The condition-set editor.
#include "ui/editors/ConditionEditor.h"

#include "app/SettingsSchema.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "conditions/ConditionStore.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"
#include "platform/TypedNumber.h"
#include "ui/editors/HourStripView.h"
#include "library/TPFile.h"
#include "ui/main/HelpTopics.h"
#include "ui/main/MainWindowFacade.h"
#include "ui/main/TMachineList.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

// The exchange-rate list never grows beyond this many entries.
constexpr size_t MaxRates = 30;

// ShowBasicPage picks between the two basic titles: the first until the lucky-number page has been
// opened once, the second from then on.
const char* const BasicTitleFirst = "条件セット編集[基本]";
const char* const BasicTitle = "条件ｾｯﾄ編集[基本]";
const char* const LnTitle = "条件ｾｯﾄ編集[LN制詳細]";

// Without a buddy the label is plain coloured text, as for EGLabel and PLLabel, whose text
// DrawPlayRow fills in later.
QLabel* ColouredLabel(const char* text, const QColor& colour, QWidget* parent,
                      QWidget* buddy = nullptr)
{
    auto* label = new QLabel(U(text), parent);
    label->setBuddy(buddy);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

// A field's label, whose mnemonic puts the focus in the field.
QLabel* BuddyLabel(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(U(text), parent);
    label->setBuddy(buddy);
    return label;
}

// A radio group: the items in a box, their indices as the group's ids.
QGroupBox* RadioGroup(const char* title, std::initializer_list<const char*> items,
                      QButtonGroup*& group, QWidget* parent)
{
    // The box owns the layout, the buttons and the group, so the caller's `group` pointer is good
    // only as long as the box lives.
    auto* box = new QGroupBox(U(title), parent);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    int id = 0;
    for (const char* item : items) {
        auto* button = new QRadioButton(U(item), box);
        // Ids count from 0 in the order of `items`, and StoreEditor writes checkedId() straight
        // into the set. Reordering the texts would therefore change what a stored number means.
        group->addButton(button, id++);
        layout->addWidget(button);
    }
    return box;
}

// Selects item `index`, or none when no item has that index.
void SelectRadio(QButtonGroup* group, int index)
{
    if (QAbstractButton* button = group->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all are cleared. checkedId() is then -1, which StoreEditor takes as "keep the loaded
    // value".
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

// The editor's spin buttons are worked by the mouse alone: Tab passes over them.
TUpDown* SpinButton(int min, int max, QWidget* parent)
{
    auto* spin = new TUpDown(parent);
    spin->SetRange(min, max);
    spin->setFocusPolicy(Qt::NoFocus);
    return spin;
}

} // namespace

TForm3::TForm3(TMainWindowFacade* owner)
    : QDialog(owner->Window(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // Owner has no initialiser in TForm3Controls, so it is set here before anything can use it.
    // The controls stay unfilled until FormShow, which runs on each real opening.
    Owner = owner;
    setModal(false);
    setWindowTitle(U(BasicTitleFirst));
    SetHelpTopic(this, HelpTopic::Conditions);
    CreateControls();
}

void TForm3::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    // A fixed border: the window takes the size its contents need at the current font.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Pages = new QStackedWidget(this);
    // The three page builders also create the controls that LoadEditor fills, so all of them must
    // have run before the window is first shown, even if the user never leaves the basic page.
    BasicPage = CreateBasicPage();
    LnPage = CreateLnPage();
    HallPage = CreateHallPage();
    Pages->addWidget(BasicPage);
    Pages->addWidget(LnPage);
    Pages->addWidget(HallPage);
    layout->addWidget(Pages);

    auto* row = new QHBoxLayout;
    condCombo = new QComboBox(this);
    condCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    condCombo->setMinimumContentsLength(20);
    AddCond = new QPushButton(U("+(&A)"), this);
    AddCond->setToolTip(U("条件セットの追加"));
    DelCond = new QPushButton(U("-(&D)"), this);
    DelCond->setToolTip(U("条件セットの削除"));
    for (QPushButton* b : {AddCond, DelCond}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press whichever has the focus. Switching that off leaves Enter to OK.
        b->setAutoDefault(false);
        // Both buttons are measured with the same text, without the mnemonic's ampersand, so they
        // come out equally wide.
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(U("+(A)")) + 16);
    }
    HallButton = new QPushButton(U("ﾎｰﾙﾙｰﾙ(&H)..."), this);
    HallButton->setAutoDefault(false);
    OKBtn = new QPushButton(U("&OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(U("ｷｬﾝｾﾙ(&C)"), this);
    CancelBtn->setAutoDefault(false);
    row->addWidget(condCombo);
    row->addWidget(AddCond);
    row->addWidget(DelCond);
    row->addWidget(HallButton);
    row->addStretch(1);
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    layout->addLayout(row);

    // `activated` fires only for a choice made by the user. FillConditionNames can therefore
    // clear, fill and select in condCombo without loading a set and overwriting the editor.
    connect(condCombo, &QComboBox::activated, this, [this] { condComboChange(); });
    connect(AddCond, &QPushButton::clicked, this, [this] { AddCondClick(); });
    connect(DelCond, &QPushButton::clicked, this, [this] { DelCondClick(); });
    connect(HallButton, &QPushButton::clicked, this, [this] { HallButtonClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

QWidget* TForm3::CreateBasicPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* numbers = new QHBoxLayout;
    RateCombo = new QComboBox(page);
    RateCombo->setEditable(true);
    // Enter in the box must not add the typed text to the list. A new rate gets in through
    // ValidateBasics, after its range check.
    RateCombo->setInsertPolicy(QComboBox::NoInsert);
    RateCombo->setMinimumContentsLength(7);
    SennenEdit = new QLineEdit(page);
    SennenEdit->setMaximumWidth(
        SennenEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    // Only the direction of a click is used, and UpDown1Click steps WorkSennen itself; the
    // button's own position is not read here.
    UpDown1 = SpinButton(-100, 100, page);
    numbers->addWidget(BuddyLabel("両替レート(&R)", RateCombo, page));
    numbers->addWidget(RateCombo);
    numbers->addSpacing(20);
    numbers->addWidget(BuddyLabel("回転数／千円(&S)", SennenEdit, page));
    numbers->addWidget(SennenEdit);
    numbers->addWidget(UpDown1);
    numbers->addStretch(1);
    layout->addLayout(numbers);
    layout->addWidget(CreateRulesGroup(page));

    connect(UpDown1, &TUpDown::Clicked, this, [this](bool up) { UpDown1Click(up); });
    // `textChanged` also fires for setText, so a value written by LoadEditor or UpDown1Click is
    // read back from the text, rounded to one decimal: 25.04 becomes "25.0" and WorkSennen 25.0.
    connect(SennenEdit, &QLineEdit::textChanged, this, [this] { SennenEditChange(); });
    return page;
}

QGroupBox* TForm3::CreateRulesGroup(QWidget* page)
{
    auto* group = new QGroupBox(U("時間と持玉ﾙｰﾙ"), page);
    auto* groupLayout = new QVBoxLayout(group);
    auto* rules = new QHBoxLayout;
    NRuleCombo = new QComboBox(group);
    // The order of the items is the stored rule number: 0, 1 and 2. NRuleComboChange relies on
    // item 1 being the fully unlimited rule.
    NRuleCombo->addItems({U("一回交換"), U("完全無制限"), U("ﾗｯｷｰﾅﾝﾊﾞｰ制")});
    SRuleCombo = new QComboBox(group);
    SRuleCombo->addItems(
        {U("LN: ﾗｯｷｰに突入"), U("持: 終了後、初当りまで持玉"), U("無: いきなり無制限獲得")});
    rules->addWidget(ColouredLabel("通常時(&N)", QColor(0, 128, 0), group, NRuleCombo));
    rules->addWidget(NRuleCombo);
    rules->addSpacing(12);
    rules->addWidget(ColouredLabel("ｻｰﾋﾞｽT(&T)", QColor(255, 0, 0), group, SRuleCombo));
    rules->addWidget(SRuleCombo);
    rules->addStretch(1);
    groupLayout->addLayout(rules);

    // The view is given the form's own Strip, so changes that the handlers make to the strip show
    // after a Redraw, and those made in the view reach StoreEditor.
    PlayImage = new THourStripView(Strip, group);
    groupLayout->addWidget(PlayImage);

    auto* below = new QHBoxLayout;
    EGLabel = ColouredLabel("", QColor(0, 128, 0), group);
    PLLabel = ColouredLabel("", QColor(0, 0, 255), group);
    Button1 = new QPushButton(U("ﾗｯｷｰﾅﾝﾊﾞｰ制の詳細(&L)..."), group);
    Button1->setAutoDefault(false);
    below->addWidget(EGLabel);
    below->addSpacing(16);
    below->addWidget(PLLabel);
    below->addStretch(1);
    below->addWidget(Button1);
    groupLayout->addLayout(below);

    connect(NRuleCombo, &QComboBox::activated, this, [this] { NRuleComboChange(); });
    connect(SRuleCombo, &QComboBox::activated, this, [this] { SRuleComboChange(); });
    // A change made in the strip alters the hours, so both texts below it are worked out again
    // along with the redraw.
    connect(PlayImage, &THourStripView::Changed, this, [this] { DrawPlayRow(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    return group;
}

QWidget* TForm3::CreateLnPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* shares = new QGroupBox(U("絵柄の配分"), page);
    auto* grid = new QGridLayout(shares);
    const std::array<const char*, 4> names = {"無制限", "ﾗｯｷｰﾅﾝﾊﾞｰ", "（関係無し）", "ｱﾝﾗｯｷｰ"};
    // These arrays hold the addresses of the member pointers, so the loop can create each control
    // and store it in its member. The order of names, fields and spins must match, row by row.
    const std::array<QLineEdit**, 4> fields = {&fw1_, &fw2_, &fw3_, &fw4_};
    const std::array<TUpDown**, 4> spins = {&ud1_, &ud2_, &ud3_, &ud4_};
    for (int i = 0; i < 4; ++i) {
        QLineEdit*& field = *fields[i];
        TUpDown*& spin = *spins[i];
        field = new QLineEdit(U("0"), shares);
        field->setReadOnly(true);
        field->setAlignment(Qt::AlignRight);
        field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("000/000")) +
                               16);
        spin = SpinButton(0, 100, shares);
        grid->addWidget(new QLabel(U(names[i]), shares), i, 0);
        grid->addWidget(field, i, 1);
        grid->addWidget(spin, i, 2);
        // The field shows the position as the arrows step it; the shares of all four
        // follow when the button is released.
        connect(spin, &TUpDown::Clicked, this,
                [field, spin] { field->setText(QString::number(spin->Position())); });
        connect(spin, &TUpDown::MouseUp, this, [this] { ud1_MouseUp(); });
    }
    // The empty row below the four shares takes up spare height and keeps them together at the
    // top.
    grid->setRowStretch(4, 1);
    layout->addWidget(shares);

    auto* right = new QVBoxLayout;
    kSyurui = RadioGroup("※絵柄との関係",
                         {"次回当り確定（CRなど）(&K)", "当るとは限らない（時短機など）(&J)"},
                         kSyuruiItems, page);
    kSyurui->setToolTip(U("選択された機種により自動設定されますが、変更も可能です。"));
    hTiming = RadioGroup(
        "ﾗｯｷｰﾅﾝﾊﾞｰ判定",
        {"初当りだけで判定(&F)", "確変中、ﾗｯｷｰ・無制限だけ判定(&W)", "確変中、ｱﾝﾗｯｷｰも判定(&U)"},
        hTimingItems, page);
    cMotidama = new QCheckBox(U("持玉が無くなったら権利消失(&M)"), page);
    Button2 = new QPushButton(U("<<戻る(&B)"), page);
    Button2->setAutoDefault(false);
    right->addWidget(kSyurui);
    right->addWidget(hTiming);
    right->addWidget(cMotidama);
    right->addStretch(1);
    right->addWidget(Button2, 0, Qt::AlignRight);
    layout->addLayout(right, 1);

    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    return page;
}

void TForm3::FillConditionNames()
{
    std::vector<std::string> names = Owner->Library().ConditionSetNames();
    // Names are compared as CP932 text, not by Qt's order. The item data keeps the exact bytes,
    // because the displayed text is a conversion and the bytes are what the library is asked for.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Cp932CompareLines(a, b) < 0;
    });
    condCombo->clear();
    for (const std::string& name : names)
        condCombo->addItem(Qs(name), QByteArray::fromStdString(name));

    // The stored name is looked for byte by byte first, then the library's current name by the
    // looser Cp932SameText. The exact pass comes first so that, of two names the looser test holds
    // equal, the stored one is selected.
    const std::string stored = Owner->Library().Settings().ReadString(
        Settings::CurrentSet.Section, Settings::CurrentSet.Name, Settings::CurrentSet.Default);
    int selected = -1;
    for (int i = 0; i < condCombo->count() && selected < 0; ++i) {
        if (condCombo->itemData(i).toByteArray().toStdString() == stored)
            selected = i;
    }
    for (int i = 0; i < condCombo->count() && selected < 0; ++i) {
        if (Cp932SameText(condCombo->itemData(i).toByteArray().toStdString(),
                          Owner->Library().ConditionName()))
            selected = i;
    }
    // With no match this is -1: nothing is selected, and SelectedName falls back to the library's
    // current name.
    condCombo->setCurrentIndex(selected);
}

std::string TForm3::SelectedName() const
{
    if (condCombo->currentIndex() < 0)
        return Owner->Library().ConditionName();
    return condCombo->currentData().toByteArray().toStdString();
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a real opening reloads the set: the window coming back from being minimised (with
    // the main window, say) must keep the edits in progress.
    if (!event->spontaneous())
        FormShow();
}

void TForm3::FormShow()
{
    // The order matters here: the font and the strip's cell width are set before LoadEditor draws,
    // and the window is centred only after its contents have their final size.
    ShowBasicPage();
    const QPixmap moveShape(QStringLiteral(":/cursors/move.png"));
    if (!moveShape.isNull())
        PlayImage->SetMoveCursor(QCursor(moveShape, 0, 0));
    setFont(QFont(WindowFontFamily, Owner->FontSize()));
    // Whole-number division: a view 545 pixels wide gives cells of 30, and the 5 left over stay
    // unused.
    Strip.CellWidth = PlayImage->width() / 18;

    // The list is filled before LoadEditor runs, since the first item added to an empty box
    // becomes its current text. LoadEditor then puts the set's own rate there.
    RateCombo->clear();
    for (const std::string& rate : Owner->Library().Rates().Items())
        RateCombo->addItem(Qs(rate));
    PlayImage->Clear();
    LoadEditor();

    // The new font and texts take their room, on the hidden page too, before the window is
    // placed: the window keeps one size for both pages.
    for (QLayout* inner : findChildren<QLayout*>())
        inner->invalidate();
    layout()->invalidate();
    // Laying out at once makes width() and height() current for the next lines. On a screen 1920
    // wide, an 800-wide window lands at x = 560.
    layout()->activate();
    const QSize screen = Ui().ScreenSize();
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

void TForm3::ShowBasicPage()
{
    Pages->setCurrentWidget(BasicPage);
    SetHelpTopic(this, HelpTopic::Conditions);
    setWindowTitle(U(FLnPageSeen ? BasicTitle : BasicTitleFirst));
}

void TForm3::LoadEditor()
{
    // Everything is read from the library's current set, so a caller that wants another set must
    // load it first, as condComboChange does. Edits not yet stored are overwritten.
    const ConditionSet& set = Owner->Library().Conditions();
    RateCombo->setEditText(Qs(FormatFloat("0.000", set.Rate)));
    WorkSennen = set.Sennen;
    SennenEdit->setText(Qs(FormatFloat("0.0", WorkSennen)));

    ud1_->SetPosition(set.LnUnlimited);
    ud2_->SetPosition(set.LnLucky);
    ud3_->SetPosition(set.LnNeutral);
    ud4_->SetPosition(set.LnUnlucky);
    UpdateShareTexts();

    // The strip gets the set before the two rule boxes are filled, because they show the rule of
    // the strip's first slot.
    DrawStrip();
    // A rule no item names (only a hand-edited file holds one) selects no item and is kept.
    auto itemOf = [](int value) { return value >= 0 && value < 3 ? value : -1; };
    SRuleCombo->setCurrentIndex(itemOf(Strip.WorkSRule[0]));
    NRuleCombo->setCurrentIndex(itemOf(Strip.WorkNRule[0]));
    // Setting an index from code does not fire `activated`, so the handler is called by hand.
    // Otherwise FullyUnlimited and the enabled state of Button1 and SRuleCombo would still be
    // those of the set shown before.
    NRuleComboChange();

    SelectRadio(kSyuruiItems, set.Kakutei);
    SelectRadio(hTimingItems, set.LnTiming);
    cMotidama->setChecked(set.Motidama);
    DrawPlayRow();
    // The hall rules are stored by set name beside the set, so they are loaded separately, for the
    // name selected in condCombo.
    LoadHallPage(SelectedName());
}

void TForm3::UpdateShareTexts()
{
    const std::array<TUpDown*, 4> spins = {ud1_, ud2_, ud3_, ud4_};
    const std::array<QLineEdit*, 4> fields = {fw1_, fw2_, fw3_, fw4_};
    // The total must be known before any text is written. Positions 30, 50, 10 and 10 give
    // "30/100", "50/100" and so on; a total of 0 simply shows "0/0", as nothing is divided.
    int total = 0;
    for (TUpDown* spin : spins)
        total += spin->Position();
    for (int i = 0; i < 4; ++i)
        fields[i]->setText(Qs(Format("%i/%i", spins[i]->Position(), total)));
}

void TForm3::DrawStrip()
{
    Strip.DrawStrip(Owner->Library().Conditions());
    PlayImage->Redraw();
}

void TForm3::DrawPlayRow()
{
    PlayImage->Redraw();
    EGLabel->setText(Qs(Strip.OpeningHoursText()));
    PLLabel->setText(Qs(Strip.PlayTimeText()));
}

void TForm3::NRuleComboChange()
{
    const int rule = NRuleCombo->currentIndex();
    const bool unlimited = rule == 1;
    // The flag is set before the loop, so the strip already knows the new rule when its slots are
    // toggled.
    Strip.FullyUnlimited = unlimited;
    if (unlimited) {
        // Only slots of kind 2 are toggled, and only on the fully unlimited rule. Going back to
        // another rule does not restore them.
        for (int i = 0; i < HourSlots; ++i) {
            if (Strip.WorkSlotKind[i] == 2)
                Strip.ToggleSlotKind(i, true);
        }
    }
    Button1->setEnabled(!unlimited);
    SRuleCombo->setEnabled(!unlimited);
    // The box holds one rule for the whole day, so a choice goes to every slot. With nothing
    // selected (-1) the slots keep the rules they were loaded with.
    if (rule >= 0)
        Strip.WorkNRule.fill(rule);
    PlayImage->Redraw();
}

void TForm3::SRuleComboChange()
{
    const int rule = SRuleCombo->currentIndex();
    // As for the other rule box, -1 leaves the loaded rules alone, so an unnamed rule survives a
    // save.
    if (rule >= 0)
        Strip.WorkSRule.fill(rule);
    PlayImage->Redraw();
}

void TForm3::UpDown1Click(bool up)
{
    // The step is a whole spin and keeps the fraction: 25.5 goes up to 26.5. No limit is applied
    // here; ValidateBasics refuses values outside 1 to 100.
    WorkSennen += up ? 1.0 : -1.0;
    SennenEdit->setText(Qs(FormatFloat("0.0", WorkSennen)));
}

void TForm3::SennenEditChange()
{
    WorkSennen = TypedLeadingFloat(SennenEdit->text().toStdString());
    // The spin button needs a number to step from, so zero counts as 1 and the next click up gives
    // 2.0. The text itself is left as typed.
    if (WorkSennen == 0)
        WorkSennen = 1.0;
}

bool TForm3::ValidateBasics(ConditionSet& set)
{
    // Both numbers are read into locals and checked before `set` is touched. Rates from 1 to 4 are
    // accepted, both ends included.
    double rate = 0;
    if (!TryReadTypedFloat(RateCombo->currentText().toStdString(), rate) || rate < 1 || rate > 4)
        return false;
    // An entry that is no number (a hand-edited list may hold an empty one) matches no rate;
    // it must not stop every set from being stored.
    bool found = false;
    for (const std::string& entry : Owner->Library().Rates().Items()) {
        double value = 0;
        // Numbers are compared, not texts, so a typed "2.5" matches a listed "2.500" and is not
        // added again.
        if (TryStrToFloat(entry, value) && value == rate)
            found = true;
    }
    // The text is read again instead of using WorkSennen, which turns zero into 1: a typed 0 must
    // be refused, not stored as 1.
    const double spins = TypedLeadingFloat(SennenEdit->text().toStdString());
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(spins >= 1 && spins <= 100))
        return false;

    set.Rate = rate;
    set.Sennen = spins;
    // Once the list is full, a new rate still goes into the set but is no longer offered in the
    // box.
    if (!found && Owner->Library().Rates().Count() < MaxRates)
        Owner->Library().AddRate(FormatFloat("0.000", rate));
    return true;
}

bool TForm3::StoreEditor(const std::string& name)
{
    const std::string problem = ConditionSetNameProblem(name);
    if (!problem.empty()) {
        ShowMessage(Qs(problem));
        return false;
    }
    // Every value is checked before anything changes.
    HallRules hall;
    // The hall page is checked ahead of ValidateBasics, because that one may add a rate to the
    // library's list as soon as it accepts the basic page. CheckHallPage gives its own message.
    if (!CheckHallPage(hall))
        return false;
    // Working on a copy of the current set keeps the values that have no control in this window,
    // and leaves the library untouched while a check can still fail.
    ConditionSet set = Owner->Library().Conditions();
    if (!ValidateBasics(set)) {
        ShowMessage(U("不適切な数値があったので更新を中止しました。"));
        return false;
    }
    Strip.StoreInto(set);
    set.LnUnlimited = ud1_->Position();
    set.LnLucky = ud2_->Position();
    set.LnNeutral = ud3_->Position();
    set.LnUnlucky = ud4_->Position();
    // A rule no item named when the set was loaded is kept unless the user picks one.
    if (kSyuruiItems->checkedId() >= 0)
        set.Kakutei = kSyuruiItems->checkedId();
    if (hTimingItems->checkedId() >= 0)
        set.LnTiming = hTimingItems->checkedId();
    set.Motidama = cMotidama->isChecked();
    // The edited set becomes the current one before it is saved. If saving fails the window stays
    // open, and Cancel then reloads the set through CloseWithCurrentSet.
    Owner->Library().ReplaceConditions(set);
    try {
        Owner->Library().SaveConditionSet(name);
    } catch (...) {
        TApplication::ShowCurrentError();
        return false;
    }
    // The hall rules are written last, and their result decides whether the caller may close the
    // window.
    return StoreHallRules(name, hall);
}

void TForm3::CloseWithCurrentSet()
{
    try {
        // Reloading drops whatever the editor or a switch of sets left in memory, so the main
        // window is refreshed from the stored set. It must come before ConditionSetChanged.
        Owner->Library().LoadConditionSet(Owner->Library().ConditionName());
    } catch (...) {
        // The defaults could not be stored for an unreadable set; they are current anyway.
        TApplication::ShowCurrentError();
    }
    Owner->ConditionSetChanged();
    hide();
}

void TForm3::OKBtnClick()
{
    // A refused value keeps the window open with every edit, to be corrected or cancelled.
    if (!StoreEditor(SelectedName()))
        return;
    // No reload is needed on this path: StoreEditor has already made the edited set current.
    Owner->ConditionSetChanged();
    hide();
}

void TForm3::CancelBtnClick()
{
    CloseWithCurrentSet();
}

void TForm3::reject()
{
    // QDialog::reject is not called; the window is hidden by CloseWithCurrentSet, after the set
    // has been reloaded.
    CancelBtnClick();
}

void TForm3::condComboChange()
{
    try {
        Owner->Library().LoadConditionSet(SelectedName());
    } catch (...) {
        TApplication::ShowCurrentError();
    }
    // The editor is refilled even when loading threw, so that it shows what the library now holds.
    // The message comes afterwards, over the values it speaks of.
    LoadEditor();
    if (!Owner->Library().LastLoadProblem().empty())
        ShowMessage(Qs(Owner->Library().LastLoadProblem()) + U("。\n既定の条件を表示しています。"));
}

bool TForm3::AskNewName(std::string& name)
{
    // Kept outside the loop so that a refused name is offered again for correction instead of
    // being lost.
    QString typed;
    for (;;) {
        // OK on an empty name, or on a long one offered again, asks again; only Cancel ends.
        if (!Ui().InputQuery(this, U("新しい条件セットの追加"),
                             U("全角20文字以内で、条件名を入力して下さい。"), typed))
            return false;
        std::string badChar;
        if (!TryUtf8ToCp932(typed.toStdString(), name, &badChar)) {
            ShowMessage(U("「%1」は条件名に使えません。Shift_JIS にない文字です。")
                            .arg(QString::fromStdString(badChar)));
            continue;
        }
        // The length is counted in CP932 bytes, where a full-width character takes two: a name of
        // 20 such characters is 40 bytes long.
        if (name.empty() || name.size() > MaxConditionSetNameBytes)
            continue;
        const std::string problem = ConditionSetNameProblem(name);
        if (problem.empty())
            return true;
        ShowMessage(Qs(problem));
    }
}

void TForm3::AddCondClick()
{
    std::string name;
    if (!AskNewName(name))
        return;
    // The new set takes the values now on the pages, edited or not. A refused value leaves the
    // window open, and the name has to be asked for again.
    if (!StoreEditor(name))
        return;
    CloseWithCurrentSet();
}

void TForm3::DelCondClick()
{
    // The last remaining set cannot be deleted; the click then does nothing, without a message.
    if (condCombo->count() <= 1)
        return;
    const std::string name = SelectedName();
    const QString question = U("条件セット【") + Qs(name) + U("】を削除していいですか？");
    if (Ui().MessageBox(this, question, U("条件セットの削除"), MsgIcon::Question,
                        MsgButtons::OkCancel) != MsgResult::Ok)
        return;
    try {
        // If this throws, the hall rules are left in place, so a set that could not be deleted
        // keeps them. The window closes in either case.
        Owner->Library().DeleteConditionSet(name);
        // The set's hall rules go with it.
        DeleteHallRules(Owner->Library().Settings(), name);
    } catch (...) {
        TApplication::ShowCurrentError();
    }
    CloseWithCurrentSet();
}

void TForm3::Button1Click()
{
    // Set before leaving the basic page and not cleared again, so ShowBasicPage uses the second
    // title for the rest of the window's life.
    FLnPageSeen = true;
    Pages->setCurrentWidget(LnPage);
    SetHelpTopic(this, HelpTopic::ConditionsLuckyNumber);
    setWindowTitle(U(LnTitle));
    UpdateShareTexts();
}

void TForm3::Button2Click()
{
    ShowBasicPage();
}

void TForm3::ud1_MouseUp()
{
    // All four share buttons end up here on release, since a change to one share alters the total
    // shown in every field. Until then the clicked field shows its bare position.
    UpdateShareTexts();
}

void TForm3::ShowMessage(const QString& text)
{
    Ui().MessageBox(this, text, AppTitle(), MsgIcon::None, MsgButtons::Ok);
}
