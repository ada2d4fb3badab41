// The condition-set editor's hall-rules page: the money rules of the hall that sheets use (balls
// lent per 1000 yen, the exchange, saved-ball replay) and the hall's 削り that quick entry starts
// from, stored beside the set in section "hall".
// The classic pages and the set's classic value know nothing of them.
#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "conditions/HallRules.h"
#include "platform/NumberText.h"
#include "platform/TIniFile.h"
#include "platform/TypedNumber.h"
#include "library/TPFile.h"
#include "ui/main/HelpTopics.h"
#include "ui/main/MainWindowFacade.h"
#include "ui/main/TMachineList.h"
#include "ui/editors/ConditionEditor.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiText.h"

namespace
{

const char* const HallTitle = "条件ｾｯﾄ編集[ﾎｰﾙﾙｰﾙ]";

// The exchange is given in yen per ball or in balls per 100 yen.
enum ExchangeUnit { YenPerBall = 0, BallsPer100Yen = 1 };

} // namespace

QWidget* TForm3::CreateHallPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;

    LendEdit = new QSpinBox(page);
    LendEdit->setRange(1, HallRulesLimits::MaxLend);
    auto* lendLabel = new QLabel(U("貸玉数(&L)"), page);
    lendLabel->setBuddy(LendEdit);
    grid->addWidget(lendLabel, 0, 0);
    grid->addWidget(LendEdit, 0, 1);
    grid->addWidget(new QLabel(U("玉／千円（1円ﾊﾟﾁﾝｺは1000）"), page), 0, 2, 1, 2);

    ExchangeChk = new QCheckBox(U("交換率を指定(&X)"), page);
    ExchangeEdit = new QLineEdit(page);
    ExchangeEdit->setMaximumWidth(
        ExchangeEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000.0000")) + 12);
    ExchangeUnitCombo = new QComboBox(page);
    ExchangeUnitCombo->addItems({U("円／玉"), U("玉／100円")});
    grid->addWidget(ExchangeChk, 1, 0);
    grid->addWidget(ExchangeEdit, 1, 1);
    grid->addWidget(ExchangeUnitCombo, 1, 2);
    grid->addWidget(new QLabel(U("（指定しなければ両替レート）"), page), 1, 3);

    ReplayChk = new QCheckBox(U("貯玉再プレイ(&R)"), page);
    ReplayCapEdit = new QSpinBox(page);
    ReplayCapEdit->setRange(0, HallRulesLimits::MaxReplayCap);
    ReplayFeeEdit = new QLineEdit(page);
    ReplayFeeEdit->setMaximumWidth(
        ReplayFeeEdit->fontMetrics().horizontalAdvance(QStringLiteral("000.00")) + 12);
    grid->addWidget(ReplayChk, 2, 0);
    auto* capLabel = new QLabel(U("上限（玉／日、0は無制限）(&M)"), page);
    capLabel->setBuddy(ReplayCapEdit);
    grid->addWidget(capLabel, 2, 1, 1, 2);
    grid->addWidget(ReplayCapEdit, 2, 3);
    auto* feeLabel = new QLabel(U("手数料（％）(&F)"), page);
    feeLabel->setBuddy(ReplayFeeEdit);
    grid->addWidget(feeLabel, 3, 1, 1, 2);
    grid->addWidget(ReplayFeeEdit, 3, 3);

    CutEdit = new QLineEdit(page);
    CutEdit->setMaximumWidth(CutEdit->fontMetrics().horizontalAdvance(QStringLiteral("000.00")) +
                             12);
    auto* cutLabel = new QLabel(U("削り(&K)"), page);
    cutLabel->setBuddy(CutEdit);
    grid->addWidget(cutLabel, 4, 0);
    grid->addWidget(CutEdit, 4, 1);
    grid->addWidget(new QLabel(U("玉／ラウンド（かんたん入力の初期値）"), page), 4, 2, 1, 2);
    layout->addLayout(grid);
    layout->addStretch(1);

    HallBackButton = new QPushButton(U("<<戻る(&B)"), page);
    HallBackButton->setAutoDefault(false);
    layout->addWidget(HallBackButton, 0, Qt::AlignRight);

    connect(ExchangeChk, &QCheckBox::toggled, this, [this] { HallControlsChange(); });
    connect(ReplayChk, &QCheckBox::toggled, this, [this] { HallControlsChange(); });
    connect(HallBackButton, &QPushButton::clicked, this, [this] { ShowBasicPage(); });
    return page;
}

void TForm3::HallButtonClick()
{
    Pages->setCurrentWidget(HallPage);
    SetHelpTopic(this, HelpTopic::Conditions);
    setWindowTitle(U(HallTitle));
}

void TForm3::HallControlsChange()
{
    ExchangeEdit->setEnabled(ExchangeChk->isChecked());
    ExchangeUnitCombo->setEnabled(ExchangeChk->isChecked());
    ReplayCapEdit->setEnabled(ReplayChk->isChecked());
    ReplayFeeEdit->setEnabled(ReplayChk->isChecked());
}

void TForm3::LoadHallPage(const std::string& setName)
{
    std::string problem;
    FHallLoaded = HallRules{};
    FHallLoadedFor = setName;
    FHallLoaded = LoadHallRules(Owner->Library().Settings(), setName, &problem);
    const HallRules& rules = FHallLoaded;
    LendEdit->setValue(rules.Lend);
    ExchangeChk->setChecked(rules.Exchange.has_value());
    ExchangeEdit->setText(rules.Exchange
                              ? QString::fromStdString(FormatFloat("0.0000", *rules.Exchange))
                              : QString());
    ExchangeUnitCombo->setCurrentIndex(YenPerBall);
    ReplayChk->setChecked(rules.Replay);
    ReplayCapEdit->setValue(rules.ReplayCap);
    ReplayFeeEdit->setText(QString::fromStdString(FormatFloat("0.00", rules.ReplayFee)));
    CutEdit->setText(QString::number(rules.Cut, 'g', 15));
    HallControlsChange();
    // The stored value stays in the file as it is unless the user stores other rules. A set
    // loaded again (the window shown again, say) is not reported twice.
    if (problem.empty()) {
        FHallReportedFor.reset();
        return;
    }
    if (FHallReportedFor == setName)
        return;
    FHallReportedFor = setName;
    ShowMessage(U("条件セット【%1】のﾎｰﾙﾙｰﾙを読めないので、標準の値を表示します。%2")
                    .arg(Qs(setName), QString::fromStdString(problem)));
}

bool TForm3::ReadHallPage(HallRules& rules, QWidget*& badField, QString& problem) const
{
    // The page's values as a stored text, so that one check holds for the file and the page.
    std::string exchange;
    if (ExchangeChk->isChecked()) {
        double value = 0;
        if (!TryReadTypedFloat(ExchangeEdit->text().toStdString(), value) || !(value > 0)) {
            badField = ExchangeEdit;
            problem = U("交換率は 0 より大きい数です");
            return false;
        }
        if (ExchangeUnitCombo->currentIndex() == BallsPer100Yen)
            value = 100.0 / value;
        exchange = Format("%.17g", value);
    }
    // A typed number in its plain form; anything else as typed, without a comma, so that the
    // check names the field itself.
    auto plain = [](const QLineEdit* edit) {
        std::string typed = PlainTypedNumber(edit->text().toStdString())
                                .value_or(edit->text().trimmed().toStdString());
        std::replace(typed.begin(), typed.end(), ',', ';');
        return typed;
    };
    const std::string fee = ReplayChk->isChecked() ? plain(ReplayFeeEdit) : "0";
    // An empty 削り is none.
    const std::string cut = CutEdit->text().trimmed().isEmpty() ? "0" : plain(CutEdit);
    const std::string text = Format(
        "%i,%s,%i,%i,%s,%s", LendEdit->value(), exchange.c_str(), ReplayChk->isChecked() ? 1 : 0,
        ReplayChk->isChecked() ? ReplayCapEdit->value() : 0, fee.c_str(), cut.c_str());
    std::string why;
    if (ParseHallRules(text, rules, &why))
        return true;
    if (why.find("削り") != std::string::npos)
        badField = CutEdit;
    else if (ExchangeChk->isChecked() && why.find("交換率") != std::string::npos)
        badField = ExchangeEdit;
    else
        badField = ReplayFeeEdit;
    problem = QString::fromStdString(why);
    return false;
}

bool TForm3::CheckHallPage(HallRules& rules)
{
    QWidget* badField = nullptr;
    QString problem;
    if (ReadHallPage(rules, badField, problem))
        return true;
    HallButtonClick();
    ShowMessage(U("ﾎｰﾙﾙｰﾙに不適切な数値があったので更新を中止しました。") + u'\n' + problem);
    if (badField)
        badField->setFocus();
    return false;
}

bool TForm3::StoreHallRules(const std::string& name, const HallRules& rules)
{
    try {
        TIniFile& ini = Owner->Library().Settings();
        // Rules the user left as they were loaded are not written: a set without them keeps
        // none, and an unreadable value stays as it is.
        if (rules == FHallLoaded && name == FHallLoadedFor)
            return true;
        if (rules == HallRules{} && !ini.ValueExists(HallSection, name))
            return true;
        SaveHallRules(ini, name, rules);
    } catch (...) {
        TApplication::ShowCurrentError();
        return false;
    }
    return true;
}
