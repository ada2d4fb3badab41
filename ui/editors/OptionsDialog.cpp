/*
 * Builds the options dialog in code, loads it from the main window's facade when it opens and
 * writes changes back on OK. The constructor only makes and wires the controls; showEvent runs
 * FormShow, which fills them and records what each one then shows. OKBtnClick depends on those
 * records: it validates the typed share first, then passes on the spinner values that differ from
 * them.
 */
#include "ui/editors/OptionsDialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/SettingsValues.h"
#include "platform/NumberText.h"
#include "library/TPFile.h"
#include "ui/main/HelpTopics.h"
#include "ui/main/MainWindowFacade.h"
#include "ui/main/TMachineList.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

// FThousands must be set before the body runs, since setRange can already format the value through
// textFromValue.
TOptionSpinner::TOptionSpinner(int minimum, int maximum, int step, bool thousands, QWidget* parent)
    : QSpinBox(parent), FThousands(thousands)
{
    setRange(minimum, maximum);
    setSingleStep(step);
    setWrapping(false);
    setAlignment(Qt::AlignRight);
    lineEdit()->setReadOnly(true);
}

QString TOptionSpinner::textFromValue(int value) const
{
    return QString::fromStdString(FThousands ? FormatFloat("0,", value) : std::to_string(value));
}

// Undoes the grouping: "1,500" becomes "1500" and then 1500. With the comma left in, toInt would
// fail and return 0.
int TOptionSpinner::valueFromText(const QString& text) const
{
    return QString(text).remove(u',').toInt();
}

TForm8::TForm8(TMainWindowFacade* owner) : QDialog(owner->Window())
{
    Owner = owner;
    setWindowTitle(U("ｵﾌﾟｼｮﾝ設定"));
    // A title without buttons: OK and cancel are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    SetHelpTopic(this, HelpTopic::Options);

    FontSizeUpDown = new TOptionSpinner(8, 16, 1, false, this);
    GraphSizeUpDown = new TOptionSpinner(4, 10, 1, false, this);
    LibNoUpDown = new TOptionSpinner(0, 9, 1, false, this);
    SimDaysUpDown = new TOptionSpinner(500, 20000, 500, true, this);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    const std::pair<const char*, TOptionSpinner*> rows[] = {
        {"文字ｻｲｽﾞ(&F)", FontSizeUpDown},
        {"ｸﾞﾗﾌｻｲｽﾞ(&G)", GraphSizeUpDown},
        {"次回ﾗｲﾌﾞﾗﾘ番号(&L)", LibNoUpDown},
        {"ｼｭﾐﾚｰｼｮﾝ日数(&D)", SimDaysUpDown},
    };
    // Keeps counting after the loop: the spinners take rows 0 to 3, the share field row 4 and its
    // hint row 5.
    int row = 0;
    for (const auto& [caption, spinner] : rows) {
        auto* label = new QLabel(U(caption), this);
        // The buddy makes the caption's & letter work: Alt+F moves the focus to the font size
        // spinner.
        label->setBuddy(spinner);
        grid->addWidget(label, row, 0);
        grid->addWidget(spinner, row, 1);
        ++row;
    }
    // The held share is typed: a spinner would hide that 0.62 is as good a share as 0.5.
    HeldShareEdit = new QLineEdit(this);
    HeldShareEdit->setAlignment(Qt::AlignRight);
    HeldShareEdit->setToolTip(U("0 は現金のみ、1 はすべて持ち玉で打ちます。"));
    auto* shareLabel = new QLabel(U("持ち玉比率(&M)"), this);
    shareLabel->setBuddy(HeldShareEdit);
    grid->addWidget(shareLabel, row, 0);
    grid->addWidget(HeldShareEdit, row, 1);
    grid->addWidget(new QLabel(U("0〜1（理論値の時給に使います）"), this), row + 1, 1);
    grid->setColumnStretch(1, 1);

    OKBtn = new QPushButton(U("&OK"), this);
    CancelBtn = new QPushButton(U("ｷｬﾝｾﾙ(&C)"), this);
    // Enter presses OK wherever the focus is.
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    // An auto-default button becomes the default while it has the focus, so Enter would then press
    // cancel.
    CancelBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint, so it follows the font set in FormShow and cannot
    // be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

void TForm8::FormShow()
{
    setFont(QFont(WindowFontFamily, Owner->FontSize()));
    FontSizeUpDown->setValue(Owner->FontSize());
    GraphSizeUpDown->setValue(Owner->GraphSize());
    // Text that is not a number shows as 0, and OK leaves that text alone unless the spinner is
    // moved.
    LibNoUpDown->setValue(StrToIntDef(Owner->NextLibraryNumber(), 0));
    SimDaysUpDown->setValue(Owner->SimulationDays());
    // Read back from the spinners, not from Owner, because setValue clamps. A stored font size of
    // 20 shows as 16 and is recorded as 16, so an untouched spinner compares equal and the 20
    // stays.
    FShownFontSize = FontSizeUpDown->value();
    FShownGraphSize = GraphSizeUpDown->value();
    FShownLibrary = LibNoUpDown->value();
    FShownDays = SimDaysUpDown->value();
    FShownHeldShare = QString::fromStdString(FloatSettingText(Owner->HeldShare()));
    HeldShareEdit->setText(FShownHeldShare);
}

// Starts from the owner's current share, so an unedited field returns that exact number without
// parsing its text. On false the caller must not use share.
bool TForm8::ReadHeldShare(double& share)
{
    share = Owner->HeldShare();
    const QString typed = HeldShareEdit->text();
    if (typed == FShownHeldShare || ReadTypedHeldShare(typed.toStdString(), share))
        return true;
    Ui().MessageBox(this, U(HeldShareRefused), windowTitle(), MsgIcon::Warning, MsgButtons::Ok);
    HeldShareEdit->setFocus();
    HeldShareEdit->selectAll();
    return false;
}

void TForm8::OKBtnClick()
{
    // Nothing is taken while the share is refused: the dialog stays with every value as typed.
    double share = 0;
    if (!ReadHeldShare(share))
        return;
    // Unlike the spinner values this is set even when unchanged; it then writes back the value
    // just read.
    Owner->SetHeldShare(share);
    if (FontSizeUpDown->value() != FShownFontSize)
        Owner->ApplyFontSize(FontSizeUpDown->value());
    if (GraphSizeUpDown->value() != FShownGraphSize)
        Owner->SetGraphSize(GraphSizeUpDown->value());
    if (LibNoUpDown->value() != FShownLibrary)
        Owner->SetNextLibraryNumber(std::to_string(LibNoUpDown->value()));
    if (SimDaysUpDown->value() != FShownDays)
        Owner->SetSimulationDays(SimDaysUpDown->value());
    accept();
}

// Needs no undo, because moving a spinner or typing changes only the dialog's own controls.
void TForm8::CancelBtnClick()
{
    reject();
}

// Showing the same dialog again from code reloads everything, so edits left by an earlier cancel
// are dropped.
void TForm8::showEvent(QShowEvent* event)
{
    // Only the opening fills the spinners: coming back from being minimised keeps the moves.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

// QDialog's own handler would turn Esc into reject(). Other keys still go there, which is how
// Enter reaches the default button.
void TForm8::keyPressEvent(QKeyEvent* event)
{
    // Esc is no way out of this dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Calling close() from code is refused as well; ending the dialog takes accept(), reject() or
// done().
void TForm8::closeEvent(QCloseEvent* event)
{
    // The window manager's close (Alt+F4) is no way out either; OK and cancel close by
    // accept() and reject(), which do not come here.
    event->ignore();
}
