// The machine-spec editor.
#include "ui/editors/MachineEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <vector>

#include "library/MachineEditAid.h"
#include "library/TPFile.h"
#include "model/MachineLine.h"
#include "platform/ConvertError.h"
#include "platform/NumberText.h"
#include "platform/TypedNumber.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

// Edits one machine record of a TPFile in a three-page dialog. The constructor builds the pages,
// connects the signals and then has FormCreate fill the fields; the connections are live by then,
// so filling one field can rewrite another and the order matters. OK runs StoreFields, which reads
// the fields into a copy of the record, hands it to the file and closes the dialog only on
// success; otherwise FBadField tells where the focus goes. An optional panel works out the entry
// rate from shares and spin counts and writes it into TotunyuEdit.
const char* const TypeItems[] = {"ﾉｰﾏﾙ・一般電役", "保留玉連荘機", "権利物", "CR機", "現金時短機"};
const char* const KeizokuItems[] = {"再抽選なし", "毎回", "権利終了時"};
const char* const NoRedraw = "再抽選なし";
// Indexed by row from 0. CreateAidPanel reads entries 1 to 4 only, since the first and last rows
// have no count spinner.
const int SpinCountStarts[AidRows] = {0, 100, 50, 20, 10, 0};

// The CP932 text of a field, for the number conversions.
std::string FieldText(const QLineEdit* edit)
{
    return ToCp932(edit->text());
}

// A field's text as the aid reads it: a typed number in its plain form, anything else as typed
// (so the aid's message quotes it).
std::string AidText(const QLineEdit* edit, bool odds)
{
    // The forms are tried in turn: a plain number first, then odds if the caller allows them, then
    // the raw text.
    double value = 0;
    const std::string typed = edit->text().toStdString();
    if (const auto plain = PlainTypedNumber(typed); plain && TryStrToFloat(*plain, value))
        return *plain;
    if (odds && TryReadTypedOdds(typed, value))
        return Format("%.17g", value);
    return FieldText(edit);
}

void Tell(QWidget* parent, const QString& text)
{
    Ui().MessageBox(parent, text, AppTitle(), MsgIcon::None, MsgButtons::Ok);
}

} // namespace

TForm6::TForm6(TPFile& file, int fontSize, QWidget* parent) : QDialog(parent), FFile(file)
{
    setWindowTitle(U("機種の仕様"));
    // A fixed border and no title-bar buttons: the dialog ends only through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The font first, so the fields are measured in it.
    setFont(QFont(WindowFontFamily, fontSize));

    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->addTab(CreateBasicPage(), U("基本"));
    PageControl1->addTab(CreateEntryRatePage(), U("確変・時短突入率"));
    PageControl1->addTab(CreateKakuhenPage(), U("確変時"));
    layout->addWidget(PageControl1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new QPushButton(U("&OK"), this);
    Button2 = new QPushButton(U("ｷｬﾝｾﾙ(&C)"), this);
    // Enter stores what was typed; only Cancel and Esc throw it away.
    OkButton->setDefault(true);
    buttons->addWidget(OkButton);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // These two fire on changes made by code as well as by typing, so FormCreate and
    // ComputeEntryRate also set them off.
    connect(DedamaEdit, &QLineEdit::textChanged, this, [this] { DedamaEditChange(); });
    connect(TotunyuEdit, &QLineEdit::textChanged, this, [this] { TotunyuEditChange(); });
    // activated and clicked answer only to the user. Setting the index or the tick from code does
    // not run these handlers, so whoever does that must also do the handler's work where it is
    // wanted.
    connect(KeizokuCombo, &QComboBox::activated, this, [this] { KeizokuComboChange(); });
    connect(LimitChk, &QCheckBox::clicked, this, [this] { LimitChkClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    for (int i = 0; i < AidRows; ++i) {
        // cb1Click counts rows from 1, while the arrays count from 0.
        connect(cb[i], &QCheckBox::clicked, this, [this, i] { cb1Click(i + 1); });
        connect(udf[i], &TUpDown::MouseUp, this, [this] { ud1fMouseUp(); });
    }
    // Lets eventFilter see the Insert key before the name field acts on it.
    NameEdit->installEventFilter(this);
    SetTabOrder();

    // Comes last because it writes to widgets that the page builders above have created.
    FormCreate();
}

void TForm6::SetTabOrder()
{
    // Tab follows the screen on every page, top to bottom and left to right; the spinner
    // fields are made after the plain fields below them, so the order is set here.
    std::vector<QWidget*> order = {PageControl1, NameEdit,  RatioEdit,   DedamaEdit, SidouEdit,
                                   ud6,          TypeCombo, TotunyuEdit, Button3};
    for (int i = 0; i < AidRows; ++i) {
        order.insert(order.end(), {cb[i], udf[i], fwr[i], fwc[i]});
        // Only rows with a count spinner add one to the order.
        if (udc[i])
            order.push_back(udc[i]);
    }
    order.insert(order.end(), {Button6, KakuhenEdit, UwanoseEdit, ud1, ZougenEdit, ud2, KeizokuEdit,
                               KeizokuCombo, LimitEdit, LimitChk, OmakeEdit, OkButton, Button2});
    // The spinners of read-only fields take no focus: their field's arrow keys step them.
    std::erase_if(order, [](QWidget* w) { return w->focusPolicy() == Qt::NoFocus; });
    // Each widget is chained to the next. Writing i + 1 < size() rather than i < size() - 1 keeps
    // the unsigned arithmetic from wrapping on an empty list.
    for (size_t i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

namespace
{

// A numeric text field wide enough for `chars` digits; the input method stays off in it.
QLineEdit* NumberField(QWidget* parent, int chars)
{
    auto* edit = new QLineEdit(parent);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(chars, u'0')) + 16);
    return edit;
}

// A read-only field moved by its spinner, the two side by side.
QHBoxLayout* SpinnerField(QWidget* parent, QLineEdit*& edit, TUpDown*& upDown, int chars)
{
    // Both widgets are handed back through the reference parameters, so the caller's members are
    // valid only after this call.
    edit = NumberField(parent, chars);
    edit->setReadOnly(true);
    upDown = new TUpDown(parent);
    upDown->setFixedHeight(edit->sizeHint().height());
    upDown->SetAssociate(edit);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(edit);
    row->addWidget(upDown);
    row->addStretch(1);
    return row;
}

QHBoxLayout* Left(QWidget* widget)
{
    // The stretch takes up the spare width, so the widget keeps its own size at the left of the
    // cell.
    auto* row = new QHBoxLayout;
    row->addWidget(widget);
    row->addStretch(1);
    return row;
}

// A field's label, whose mnemonic puts the focus in the field.
QLabel* BuddyLabel(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(U(text), parent);
    label->setBuddy(buddy);
    return label;
}

QGridLayout* PageGrid(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(12);
    grid->setColumnStretch(1, 1);
    return grid;
}

} // namespace

// The pages are made children of the dialog at once, so their fields are measured in its font.
QWidget* TForm6::CreateBasicPage()
{
    auto* page = new QWidget(this);
    auto* grid = PageGrid(page);
    NameEdit = new QLineEdit(page);
    // Room for about twenty full-width characters.
    NameEdit->setMinimumWidth(NameEdit->fontMetrics().horizontalAdvance(U("機")) * 20);
    RatioEdit = NumberField(page, 8);
    DedamaEdit = NumberField(page, 8);
    TypeCombo = new QComboBox(page);
    for (const char* item : TypeItems)
        TypeCombo->addItem(U(item));

    grid->addWidget(BuddyLabel("機種名(&N)", NameEdit, page), 0, 0);
    grid->addWidget(NameEdit, 0, 1);
    grid->addWidget(BuddyLabel("初当り確率　1／(&P)", RatioEdit, page), 1, 0);
    grid->addLayout(Left(RatioEdit), 1, 1);
    grid->addWidget(BuddyLabel("基本出玉(&D)", DedamaEdit, page), 2, 0);
    grid->addLayout(Left(DedamaEdit), 2, 1);
    // Made before its label, because SidouEdit is set inside SpinnerField and the label needs it
    // as its buddy.
    grid->addLayout(SpinnerField(page, SidouEdit, ud6, 4), 3, 1);
    grid->addWidget(BuddyLabel("始動口賞球(&S)", SidouEdit, page), 3, 0);
    ud6->SetRange(0, 7);
    grid->addWidget(BuddyLabel("機種ﾀｲﾌﾟ(&T)", TypeCombo, page), 4, 0);
    grid->addLayout(Left(TypeCombo), 4, 1);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* TForm6::CreateEntryRatePage()
{
    auto* page = new QWidget(this);
    auto* grid = PageGrid(page);
    TotunyuEdit = NumberField(page, 8);
    Button3 = new QPushButton(U("<<計算補助(&A)"), page);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(TotunyuEdit);
    rateRow->addStretch(1);
    rateRow->addWidget(Button3);
    grid->addWidget(BuddyLabel("(連荘）突入率(&R)", TotunyuEdit, page), 0, 0);
    grid->addLayout(rateRow, 0, 1);
    grid->addWidget(CreateAidPanel(page), 1, 0, 1, 2);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* TForm6::CreateAidPanel(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    Panel1 = frame;
    auto* grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(4);
    grid->addWidget(new QLabel(U("振分け"), frame), 0, 1, 1, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(U("回転数"), frame), 0, 3, 1, 2, Qt::AlignCenter);
    for (int i = 0; i < AidRows; ++i) {
        cb[i] = new QCheckBox(frame);
        cb[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        cb[i]->setObjectName(QStringLiteral("cb%1").arg(i + 1));
        udf[i] = new TUpDown(frame);
        udf[i]->setObjectName(QStringLiteral("ud%1f").arg(i + 1));
        udf[i]->SetRange(0, 100);
        fwr[i] = NumberField(frame, 7);
        fwr[i]->setReadOnly(true);
        fwr[i]->setObjectName(QStringLiteral("fw%1r").arg(i + 1));
        fwr[i]->setText(QStringLiteral("-"));
        udf[i]->setFixedHeight(fwr[i]->sizeHint().height());
        fwc[i] = NumberField(frame, 7);
        fwc[i]->setObjectName(QStringLiteral("fw%1c").arg(i + 1));
        grid->addWidget(cb[i], i + 1, 0);
        grid->addWidget(udf[i], i + 1, 1);
        grid->addWidget(fwr[i], i + 1, 2);
        // The four middle rows have a read-only count moved by a spinner, from 5 to 500 in steps
        // of 5. The first row shows a fixed text instead of a number, and the last takes a typed
        // count that starts at 0.
        if (i >= 1 && i <= 4) {
            fwc[i]->setReadOnly(true);
            udc[i] = new TUpDown(frame);
            udc[i]->setObjectName(QStringLiteral("ud%1c").arg(i + 1));
            udc[i]->setFixedHeight(fwc[i]->sizeHint().height());
            udc[i]->SetRange(5, 500);
            udc[i]->SetIncrement(5);
            udc[i]->SetAssociate(fwc[i]);
            udc[i]->SetPosition(SpinCountStarts[i]);
            auto* spins = new QHBoxLayout;
            spins->setSpacing(0);
            spins->addWidget(fwc[i]);
            spins->addWidget(udc[i]);
            grid->addLayout(spins, i + 1, 3, 1, 2, Qt::AlignLeft);
        } else {
            fwc[i]->setReadOnly(i == 0);
            fwc[i]->setText(i == 0 ? U("次回迄") : U("0"));
            grid->addWidget(fwc[i], i + 1, 3, 1, 2, Qt::AlignLeft);
        }
        // All rows start lit; the first UpdateShares darkens those whose share is 0.
        LightRow(i, true);
    }
    grid->setColumnStretch(5, 1);
    Button6 = new QPushButton(U("再計算(&K)"), frame);
    grid->addWidget(Button6, AidRows + 1, 3, 1, 2, Qt::AlignRight);

    // Hidden at opening, but the page keeps its room so the dialog need not change size.
    QSizePolicy policy = frame->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    frame->setSizePolicy(policy);
    frame->hide();
    return frame;
}

QWidget* TForm6::CreateKakuhenPage()
{
    auto* page = new QWidget(this);
    auto* grid = PageGrid(page);
    KakuhenEdit = NumberField(page, 8);
    KeizokuEdit = NumberField(page, 8);
    KeizokuCombo = new QComboBox(page);
    for (const char* item : KeizokuItems)
        KeizokuCombo->addItem(U(item));
    LimitEdit = NumberField(page, 8);
    LimitChk = new QCheckBox(U("なし(&X)"), page);
    OmakeEdit = NumberField(page, 8);

    int row = 0;
    // Puts the label and field on the same grid row; row moves on only once the field is being
    // placed. The calls below therefore set the order on screen.
    auto add = [&](const char* label, QLayout* field, QWidget* buddy) {
        grid->addWidget(BuddyLabel(label, buddy, page), row, 0);
        grid->addLayout(field, row++, 1);
    };
    add("確変時出玉(&K)", Left(KakuhenEdit), KakuhenEdit);
    // Made in a statement of its own: C++ does not fix the order in which arguments are evaluated,
    // so inside the add call UwanoseEdit could be read before SpinnerField had set it. The same
    // holds for ZougenEdit below.
    QLayout* uwanose = SpinnerField(page, UwanoseEdit, ud1, 4);
    add("上乗せ回数(&U)", uwanose, UwanoseEdit);
    ud1->SetRange(0, 20);
    QLayout* zougen = SpinnerField(page, ZougenEdit, ud2, 6);
    add("確変中の増減(&Z)", zougen, ZougenEdit);
    ud2->SetRange(-2400, 2400);
    ud2->SetIncrement(50);
    add("継続率(&R)", Left(KeizokuEdit), KeizokuEdit);
    add("継続抽選(&M)", Left(KeizokuCombo), KeizokuCombo);
    auto* limitRow = Left(LimitEdit);
    // Position 1 lies between the field and the stretch, which keeps the box next to the field.
    limitRow->insertWidget(1, LimitChk);
    add("ﾘﾐｯﾀｰ(&L)", limitRow, LimitEdit);
    add("ｵﾏｹ時短回数(&J)", Left(OmakeEdit), OmakeEdit);
    grid->setRowStretch(row, 1);
    return page;
}

void TForm6::FormCreate()
{
    const MachineRecord& m = FFile.CurrentMachine();
    NameEdit->setText(Qs(m.Name));
    RatioEdit->setText(Qs(FormatFloat("0.0", m.Ratio)));
    // Must come before KakuhenEdit is filled: this change is copied there by DedamaEditChange, and
    // the record's own value then replaces the copy.
    DedamaEdit->setText(Qs(FormatFloat("0", m.Dedama)));
    ud6->SetPosition(m.Sidou);
    // A type outside the list is shown as no selection, and so is a redraw mode outside its list
    // below.
    TypeCombo->setCurrentIndex(m.Type >= 0 && m.Type < TypeCombo->count() ? m.Type : -1);
    // Must likewise come before KeizokuEdit, which TotunyuEditChange overwrites with this text.
    TotunyuEdit->setText(Qs(FormatFloat("0.000", m.Totunyu)));
    KakuhenEdit->setText(Qs(FormatFloat("0", m.Kakuhen)));
    ud1->SetPosition(m.Uwanose);
    ud2->SetPosition(m.Zougen);
    // A stored value beyond the spinner's range is shown as it is and kept until the spinner
    // is moved (StoreFields): a plain OK must not change the machine.
    if (ud2->Position() != m.Zougen)
        ZougenEdit->setText(QString::number(m.Zougen));
    KeizokuEdit->setText(Qs(FormatFloat("0.000", m.Keizoku)));
    KeizokuCombo->setCurrentIndex(
        m.KeizokuMode >= 0 && m.KeizokuMode < KeizokuCombo->count() ? m.KeizokuMode : -1);
    LimitEdit->setText(Qs(FormatFloat("0", m.Limit)));
    if (LimitEdit->text() == QLatin1StringView("9999")) {
        // Ticking from code does not emit clicked, so LimitChkClick does not run and the field is
        // locked here by hand.
        LimitChk->setChecked(true);
        LimitEdit->setEnabled(false);
    }
    OmakeEdit->setText(Qs(FormatFloat("0", m.Omake)));
}

void TForm6::DedamaEditChange()
{
    // Any edit of the base payout replaces what was typed in KakuhenEdit, so a different value
    // there has to be entered afterwards.
    KakuhenEdit->setText(DedamaEdit->text());
}

void TForm6::TotunyuEditChange()
{
    // The continuation rate follows in the same way, also when the aid writes its result into
    // TotunyuEdit.
    KeizokuEdit->setText(TotunyuEdit->text());
}

void TForm6::KeizokuComboChange()
{
    // Only the no-redraw choice touches the rate; the other choices leave the typed value alone.
    if (KeizokuCombo->currentText() == U(NoRedraw))
        KeizokuEdit->setText(QStringLiteral("0.000"));
}

void TForm6::LimitChkClick()
{
    if (LimitChk->isChecked()) {
        LimitEdit->setText(QString::number(NoLimiter));
        LimitEdit->setEnabled(false);
    } else {
        LimitEdit->setEnabled(true);
        // Unticking does not bring back the earlier number; the field starts again from 5.
        LimitEdit->setText(QStringLiteral("5"));
    }
}

bool TForm6::NameEditKeyDown(int key)
{
    if (key != Qt::Key_Insert)
        return false;
    // The text is wrapped at each press, so pressing Insert twice adds both parts twice.
    NameEdit->setText(U("CR") + NameEdit->text() + U("(設定3）"));
    // True makes eventFilter swallow the key, so the line edit does not handle Insert itself.
    return true;
}

void TForm6::Button3Click()
{
    Panel1->setVisible(!Panel1->isVisible());
}

void TForm6::LightRow(int index, bool lit)
{
    // The colour doubles as the row's state: RowLit reads it back from the result field. Both
    // methods must take it from the dialog's palette, with Button meaning lit.
    QColor colour = palette().color(lit ? QPalette::Button : QPalette::Dark);
    for (QLineEdit* field : {fwr[index], fwc[index]}) {
        QPalette p = field->palette();
        p.setColor(QPalette::Base, colour);
        field->setPalette(p);
    }
}

bool TForm6::RowLit(int row) const
{
    // Counts rows from 1, unlike LightRow: RowLit(1) looks at fwr[0].
    return fwr[row - 1]->palette().color(QPalette::Base) == palette().color(QPalette::Button);
}

void TForm6::cb1Click(int row)
{
    int i = row - 1;
    bool ticked = cb[i]->isChecked();
    // A ticked row starts with a share of 1. This has to happen before UpdateShares, which would
    // clear the tick again if it still found a share of 0.
    udf[i]->SetPosition(ticked ? 1 : 0);
    LightRow(i, ticked);
    udf[i]->setEnabled(ticked);
    UpdateShares();
}

void TForm6::ud1fMouseUp()
{
    UpdateShares();
}

void TForm6::UpdateShares()
{
    for (int i = 0; i < AidRows; ++i) {
        // A share spun down to 0 switches its row off: the tick goes, the row darkens and the
        // spinner is disabled until the box is ticked again. Rows with another share are left as
        // they are.
        if (udf[i]->Position() == 0) {
            cb[i]->setChecked(false);
            LightRow(i, false);
            udf[i]->setEnabled(false);
        }
    }
    ShowShareTotals();
}

void TForm6::ShowShareTotals()
{
    std::array<int, AidRows> shares{};
    for (int i = 0; i < AidRows; ++i)
        shares[i] = udf[i]->Position();
    // The total and each row's text come from one count of all shares, so changing a single share
    // means rewriting every row.
    ShareCount count = CountShares(shares);
    ShareTotal = count.Total;
    for (int i = 0; i < AidRows; ++i)
        fwr[i]->setText(Qs(count.Display[i]));
}

void TForm6::Button6Click()
{
    try {
        // An unreadable ratio or count leaves ComputeEntryRate as an exception before TotunyuEdit
        // is written, so the old rate stays in place.
        ComputeEntryRate();
    } catch (const EConvertError&) {
        TApplication::ShowCurrentError();
    }
}

void TForm6::ComputeEntryRate()
{
    // A share moved from the keyboard is counted too, so the weights always add up to 1. The
    // rows keep their ticks, colours and spinners: only the result and the counts change.
    ShowShareTotals();
    std::array<int, AidRows> shares{};
    for (int i = 0; i < AidRows; ++i)
        shares[i] = udf[i]->Position();
    // spins holds only views into texts, so texts must live, unchanged, until the calculation is
    // done. Both have one entry fewer than there are rows because the first row has no numeric
    // count: row index 1 goes to entry 0.
    std::array<std::string, AidRows - 1> texts;
    std::array<std::string_view, AidRows - 1> spins;
    std::string ratio = AidText(RatioEdit, true);
    for (int i = 1; i < AidRows; ++i) {
        texts[i - 1] = AidText(fwc[i], false);
        spins[i - 1] = texts[i - 1];
    }
    // The leading :: picks the free function; without it the member of the same name would hide
    // it.
    double rate = ::ComputeEntryRate(ratio, shares, spins);
    // Shown with three decimals, so 0.66666 becomes 0.667. StoreFields later reads this text, not
    // the unrounded rate. When the text changes, KeizokuEdit takes it over as well.
    TotunyuEdit->setText(Qs(FormatFloat("0.000", rate)));
}

namespace
{

// The line's fields in order, for the field a rejected line names.
enum LineField {
    // The values count from 0 (LfName is 0, LfRatio 1, LfOmake 13). FieldControl compares them
    // with the index from FirstFieldOutOfRange, so an entry added or moved here shifts all that
    // follow it.
    LfName,
    LfRatio,
    LfDedama,
    LfSidou,
    LfBairitsu,
    LfType,
    LfTotunyu,
    LfUwanose,
    LfKakuhen,
    LfZougen,
    LfKeizokuMode,
    LfKeizoku,
    LfLimit,
    LfOmake
};

} // namespace

QWidget* TForm6::FieldControl(int field) const
{
    // Numbers that match no case also end at the name field. StoreFields relies on this when every
    // value is in range and the name itself is the problem.
    switch (field) {
    case LfRatio:
        return RatioEdit;
    case LfDedama:
        return DedamaEdit;
    case LfSidou:
        return SidouEdit;
    case LfType:
        return TypeCombo;
    case LfTotunyu:
        return TotunyuEdit;
    case LfUwanose:
        return UwanoseEdit;
    case LfKakuhen:
        return KakuhenEdit;
    case LfZougen:
        return ZougenEdit;
    case LfKeizokuMode:
        return KeizokuCombo;
    case LfKeizoku:
        return KeizokuEdit;
    case LfLimit:
        return LimitEdit;
    case LfOmake:
        return OmakeEdit;
    default:
        return NameEdit; // the name, and the payout multiplier, which the dialog does not show
    }
}

void TForm6::FocusField(QWidget* field)
{
    // The page is turned first, since a field on a hidden page cannot show the focus.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->widget(i)->isAncestorOf(field))
            PageControl1->setCurrentIndex(i);
    // The aid's fields live on a panel the user may have closed.
    if (Panel1->isAncestorOf(field))
        Panel1->show();
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
}

bool TForm6::StoreFields()
{
    const MachineRecord& m = FFile.CurrentMachine();
    // Copied before the record is replaced below. A stored 3000, for example, lies outside the
    // spinner's -2400 to 2400; while the field still reads 3000, that value is written back
    // instead of the spinner's position.
    const int storedZougen = m.Zougen;
    // The name is checked first, so it is the field to blame until another one is read.
    FBadField = NameEdit;
    std::string name;
    std::string bad;
    // On failure, bad receives the text that has no CP932 form, and the message quotes it.
    if (!TryUtf8ToCp932(NameEdit->text().toStdString(), name, &bad)) {
        Tell(this, U("機種名の「") + QString::fromStdString(bad) +
                       U("」はShift-JISで表せない文字です。"));
        return false;
    }
    if (std::string problem = MachineNameProblem(name); !problem.empty()) {
        Tell(this, Qs(problem));
        return false;
    }
    // FBadField names the field being read, so a conversion error can point at it.
    auto decimal = [this](QLineEdit* edit) {
        // Set before the conversion, because a throw leaves StoreFields at once and OkButtonClick
        // then moves the focus to FBadField.
        FBadField = edit;
        return ReadTypedFloat(edit->text().toStdString());
    };
    auto whole = [this](QLineEdit* edit) {
        FBadField = edit;
        return ReadTypedInt(edit->text().toStdString());
    };
    // A copy, so a conversion that throws halfway leaves the file's record untouched. It also
    // carries along the members this dialog has no field for.
    MachineRecord read = m;
    read.Name = name;
    // Odds have their own reader and bypass the two helpers above, so the field is noted by hand.
    FBadField = RatioEdit;
    read.Ratio = ReadTypedOdds(RatioEdit->text().toStdString());
    read.Dedama = whole(DedamaEdit);
    read.Sidou = ud6->Position();
    read.Type = TypeCombo->currentIndex();
    read.Totunyu = decimal(TotunyuEdit);
    read.Kakuhen = whole(KakuhenEdit);
    read.Uwanose = ud1->Position();
    // The field still showing the stored value means the spinner was not moved.
    read.Zougen =
        ZougenEdit->text() == QString::number(storedZougen) ? storedZougen : ud2->Position();
    read.Keizoku = decimal(KeizokuEdit);
    read.KeizokuMode = KeizokuCombo->currentIndex();
    read.Limit = whole(LimitEdit);
    read.Omake = whole(OmakeEdit);
    // All fields have been read by now; what can still fail is put down to the name unless the
    // range check below finds another field.
    FBadField = NameEdit;
    // The line measured next is formatted by the file from its current machine, so the new record
    // has to be in place first.
    FFile.SetCurrentMachine(read);
    if (!LineFitsFile(FFile.FormatMachineLine())) {
        Tell(this, U("機種名が長すぎます。"));
        return false;
    }
    if (!FFile.StoreMachine(EditMode)) {
        // Point at the value out of range; with every value in range the name is taken.
        MachineFields fields;
        int found = 0;
        const std::string line = FFile.FormatMachineLine();
        // If the line cannot be split, FBadField stays on the name.
        if (SplitMachineFields(line, fields, found))
            FBadField = FieldControl(FirstFieldOutOfRange(fields));
        Tell(this, U("ﾃﾞｰﾀ更新に失敗しました。機種名の重複、またはﾃﾞｰﾀが不適切です。"));
        return false;
    }
    return true;
}

void TForm6::OkButtonClick()
{
    // A value that cannot be stored keeps the dialog open with everything typed, the focus on
    // that value.
    bool stored = false;
    // StoreFields can fail in two ways: it returns false after showing its own message, or it
    // throws and the message is shown here. Both leave stored false and go on to FocusField.
    try {
        stored = StoreFields();
    } catch (const EConvertError&) {
        TApplication::ShowCurrentError();
    }
    if (stored) {
        accept();
        return;
    }
    FocusField(FBadField ? FBadField : NameEdit);
}

void TForm6::Button2Click()
{
    if (!FCancelled) {
        // Set before the call, so OnCancel runs at most once even if it leads back here or the
        // dialog is closed again.
        FCancelled = true;
        try {
            if (OnCancel)
                OnCancel();
        } catch (...) {
            // An error in OnCancel is shown but does not keep the dialog open.
            TApplication::ShowCurrentError();
        }
    }
    // The base version is named on purpose: this class's reject calls Button2Click, so a plain
    // reject() would recurse without end.
    QDialog::reject();
}

void TForm6::reject()
{
    // QDialog calls reject for Esc, which thus takes the same path as the Cancel button, OnCancel
    // included.
    Button2Click();
}

int TForm6::HelpTopicFor(QWidget* focused) const
{
    // One topic per page, in the order of the addTab calls in the constructor. A new or moved page
    // needs the same change here, as the page number is used as the index.
    static const int pageTopics[] = {HelpTopic::MachineBasic, HelpTopic::MachineEntryRate,
                                     HelpTopic::MachineKakuhen};
    for (int i = 0; i < PageControl1->count(); ++i)
        if (focused && PageControl1->widget(i)->isAncestorOf(focused))
            return pageTopics[i];
    if (focused == PageControl1)
        return pageTopics[PageControl1->currentIndex()];
    // Used when nothing has the focus or it lies outside the pages, as on the OK button.
    return HelpTopic::MachineBasic;
}

void TForm6::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // F1 ends here and is not passed to the base class; all other keys are, which keeps Enter
        // and Esc working.
        Ui().ShowHelp(HelpTopicFor(focusWidget()));
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm6::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QSize screen = Ui().ScreenSize();
    // Centres the dialog at each showing: on a screen 1920 wide, a dialog 500 wide starts at x =
    // 710.
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

bool TForm6::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, as only key events may be treated as QKeyEvent.
    // Keys that NameEditKeyDown turns down go on to the field as usual.
    if (watched == NameEdit && event->type() == QEvent::KeyPress &&
        NameEditKeyDown(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}
