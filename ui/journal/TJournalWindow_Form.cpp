// The journal window's form: the hall and machine pickers, the machine made on the spot, the
// keys, the recovery file of the typing, and the backup.
#include <QCoreApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSaveFile>
#include <QTimer>

#include "journal/JournalFigures.h"
#include "sheets/SheetFile.h"
#include "ui/journal/TJournalWindow.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"
#include "ui/sheets/TQuickEntry.h"

namespace
{

QString Q8(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The recovery file: a first line naming the format, then each text as LENGTH:BYTES and a line
// break, so no byte of a note or a copy can break the structure.
constexpr const char* RecoveryHeader = "TessarynJournalForm 1\n";

void PutText(std::string& out, const std::string& text)
{
    out += std::to_string(text.size()) + ':' + text + '\n';
}

bool TakeText(std::string_view& in, std::string& text)
{
    const size_t colon = in.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 9)
        return false;
    size_t length = 0;
    for (char c : in.substr(0, colon)) {
        if (c < '0' || c > '9')
            return false;
        length = length * 10 + static_cast<size_t>(c - '0');
    }
    in.remove_prefix(colon + 1);
    if (length + 1 > in.size() || in[length] != '\n')
        return false;
    text = std::string(in.substr(0, length));
    in.remove_prefix(length + 1);
    return true;
}

// The recovered form: the day's id and copies, then the typed texts.
struct RecoveredForm {
    JournalSession Copies;
    std::vector<std::string> Texts;
};

bool ParseRecoveredForm(std::string_view in, size_t fields, RecoveredForm& form)
{
    if (in.substr(0, std::string_view(RecoveryHeader).size()) != RecoveryHeader)
        return false;
    in.remove_prefix(std::string_view(RecoveryHeader).size());
    std::string id, kind;
    JournalSession& s = form.Copies;
    for (std::string* text : {&id, &s.Hall, &s.HallValues, &s.Machine, &kind, &s.MachineSpec})
        if (!TakeText(in, *text))
            return false;
    form.Texts.resize(fields);
    for (std::string& text : form.Texts)
        if (!TakeText(in, text))
            return false;
    if (!in.empty() || id.empty() || id.size() > 18 ||
        id.find_first_not_of("0123456789") != std::string::npos)
        return false;
    s.Id = std::stoll(id);
    s.Kind = kind == "sheet" ? MachineKind::Sheet : MachineKind::Classic;
    return true;
}

} // namespace

void TJournalWindow::SetNames(std::shared_ptr<TJournalNames> names)
{
    FNames = std::move(names);
    if (FJournal) {
        // Only the pickers change; what the form holds stays.
        const QStringList filled = FFilledTexts;
        FillPickers();
        FFilledTexts = filled;
    }
}

void TJournalWindow::FillPickers()
{
    // The day's own hall and machine are items with the day's copies, so keeping the day on
    // them changes nothing stored, even when the set or the machine was edited since.
    const JournalStart own = StartOf(FEditing);
    auto fill = [&own](QComboBox* combo, std::vector<JournalStart>& choices,
                       std::vector<JournalStart> known, std::string JournalStart::*name) {
        choices.clear();
        int chosen = -1;
        for (JournalStart& k : known) {
            if (k.*name == own.*name) {
                chosen = static_cast<int>(choices.size());
                choices.push_back(own);
            } else {
                choices.push_back(std::move(k));
            }
        }
        if (chosen < 0 && !(own.*name).empty()) {
            chosen = 0;
            choices.insert(choices.begin(), own);
        }
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (const JournalStart& c : choices)
            combo->addItem(Q8(c.*name));
        combo->setCurrentIndex(chosen);
        combo->setPlaceholderText(U("（選んでください）"));
    };
    std::vector<JournalStart> halls, machines;
    if (FNames) {
        for (const std::string& name : FNames->HallNames())
            halls.push_back(*FNames->Hall(name));
        for (const std::string& name : FNames->MachineNames())
            machines.push_back(*FNames->Machine(name));
    }
    for (const JournalStart& quick : FQuickMachines) {
        bool known = false;
        for (const JournalStart& m : machines)
            known = known || m.Machine == quick.Machine;
        if (!known)
            machines.push_back(quick);
    }
    fill(FormHallCombo, FHallChoices, std::move(halls), &JournalStart::Hall);
    fill(FormMachineCombo, FMachineChoices, std::move(machines), &JournalStart::Machine);
}

void TJournalWindow::PickHall(const JournalStart& hall)
{
    // A new day's times follow the hall while they are still the last hall's hours.
    std::string opens = "10:00", closes = "18:00";
    JournalHall before;
    std::string problem;
    if (DecodeHallValues(FEditing.HallValues, before, problem))
        PlayClock(before.Set, opens, closes);
    const bool untouched =
        StartEdit->text().toStdString() == opens && EndEdit->text().toStdString() == closes;
    FEditing.Hall = hall.Hall;
    FEditing.HallValues = hall.HallValues;
    if (FEditing.Id == 0 && untouched) {
        StartEdit->setText(Q8(hall.Opens));
        EndEdit->setText(Q8(hall.Closes));
    }
    FormChange();
}

void TJournalWindow::PickMachine(const JournalStart& machine)
{
    FEditing.Machine = machine.Machine;
    FEditing.Kind = machine.Kind;
    FEditing.MachineSpec = machine.MachineSpec;
    FormChange();
}

void TJournalWindow::FormHallComboChange()
{
    const int at = FormHallCombo->currentIndex();
    if (at >= 0 && at < static_cast<int>(FHallChoices.size()))
        PickHall(FHallChoices[static_cast<size_t>(at)]);
}

void TJournalWindow::FormMachineComboChange()
{
    const int at = FormMachineCombo->currentIndex();
    if (at >= 0 && at < static_cast<int>(FMachineChoices.size()))
        PickMachine(FMachineChoices[static_cast<size_t>(at)]);
}

std::optional<Sheet> TJournalWindow::RunQuickEntry(const std::string& name)
{
    // Judged under the day's hall, as the day will be.
    JournalHall hall;
    std::string problem;
    if (!DecodeHallValues(FEditing.HallValues, hall, problem))
        hall = JournalHall{};
    TQuickEntry entry(hall.Set, hall.Rules, font().pointSize(), this);
    if (!name.empty())
        entry.NameEdit->setText(Q8(name));
    if (entry.exec() != QDialog::Accepted)
        return std::nullopt;
    return entry.Result();
}

void TJournalWindow::QuickMachineButtonClick()
{
    const std::optional<Sheet> sheet =
        FMakeQuickMachine ? FMakeQuickMachine(*this) : RunQuickEntry();
    if (!sheet)
        return;
    JournalStart machine;
    StartOnSheet(*sheet, machine);
    FQuickMachines.push_back(machine);
    if (FNames)
        FNames->AddMachine(machine);
    const QStringList filled = FFilledTexts;
    PickMachine(machine);
    FillPickers();
    FFilledTexts = filled;
    FormChange();
}

void TJournalWindow::keyPressEvent(QKeyEvent* event)
{
    // A list that is open takes Esc itself and closes; only then does Esc reach the window.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TJournalWindow::SetRecoveryPath(std::string path)
{
    FRecoveryPath = std::move(path);
    if (!FRecoveryDelay) {
        FRecoveryDelay = new QTimer(this);
        FRecoveryDelay->setSingleShot(true);
        FRecoveryDelay->setInterval(RecoveryDelayMs);
        connect(FRecoveryDelay, &QTimer::timeout, this, &TJournalWindow::WriteTypingRecovery);
        // An end by the session (SIGTERM) leaves the event loop without a close: the typing is
        // written as the loop ends.
        connect(qApp, &QCoreApplication::aboutToQuit, this, &TJournalWindow::WriteTypingRecovery);
    }
}

void TJournalWindow::WriteTypingRecovery()
{
    if (FRecoveryPath.empty())
        return;
    const QString path = QString::fromStdString(FRecoveryPath);
    if (!FormChanged()) {
        QFile::remove(path);
        return;
    }
    std::string out = RecoveryHeader;
    PutText(out, std::to_string(FEditing.Id));
    for (const std::string* text : {&FEditing.Hall, &FEditing.HallValues, &FEditing.Machine})
        PutText(out, *text);
    PutText(out, FEditing.Kind == MachineKind::Sheet ? "sheet" : "classic");
    PutText(out, FEditing.MachineSpec);
    for (const QLineEdit* e : FormEdits())
        PutText(out, e->text().toStdString());
    // Whole or not at all: a kill in the middle leaves the last file.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) &&
        file.write(out.data(), static_cast<qint64>(out.size())) == static_cast<qint64>(out.size()))
        file.commit();
}

void TJournalWindow::OfferTypingRecovery()
{
    if (FRecoveryPath.empty())
        return;
    QFile file(QString::fromStdString(FRecoveryPath));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A form's typing is small; anything far larger is no file of ours.
    const QByteArray bytes = file.read(4 * 1024 * 1024);
    file.close();
    RecoveredForm form;
    const std::vector<QLineEdit*> edits = FormEdits();
    if (!ParseRecoveredForm(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                            edits.size(), form)) {
        Ui().MessageBox(this,
                        U("前回保存されなかった稼働記録の入力が読めませんでした。ファイル ") +
                            Q8(FRecoveryPath) + U(" は残してあります。"),
                        U("稼働記録"), MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    const QString question = U("前回、保存されないまま終わった稼働記録の入力があります（") +
                             Q8(form.Texts[0]) + U(" ") + Q8(form.Copies.Machine) +
                             U("）。入力を戻しますか？");
    if (Ui().MessageBox(this, question, U("稼働記録"), MsgIcon::Question, MsgButtons::YesNo) !=
        MsgResult::Yes) {
        QFile::remove(QString::fromStdString(FRecoveryPath));
        return;
    }
    // The day it was (a stored one only when it is still there), with the typing over it.
    JournalSession base = form.Copies;
    if (base.Id != 0) {
        try {
            if (const auto stored = FJournal->Find(base.Id)) {
                FillForm(*stored);
            } else {
                base.Id = 0;
            }
        } catch (const EJournalError&) {
            base.Id = 0;
        }
    }
    if (base.Id == 0) {
        JournalSession fresh;
        ApplyStart(StartOf(form.Copies), fresh);
        FillForm(fresh);
    }
    FEditing.Hall = form.Copies.Hall;
    FEditing.HallValues = form.Copies.HallValues;
    FEditing.Machine = form.Copies.Machine;
    FEditing.Kind = form.Copies.Kind;
    FEditing.MachineSpec = form.Copies.MachineSpec;
    const QStringList filled = FFilledTexts;
    FillPickers();
    for (size_t i = 0; i < edits.size(); ++i)
        edits[i]->setText(Q8(form.Texts[i]));
    FFilledTexts = filled;
    FormChange();
}

void TJournalWindow::BackupButtonClick()
{
    FileDialogOptions options;
    options.Title = U("稼働記録の写しを保存");
    options.Filter = U("稼働記録|*.sqlite|すべてのﾌｧｲﾙ|*");
    options.DefaultExt = QStringLiteral("sqlite");
    options.FileName = QStringLiteral("journal-copy.sqlite");
    options.OverwritePrompt = true;
    const QString path = Ui().SaveFile(this, options);
    if (path.isEmpty())
        return;
    try {
        FJournal->Backup(path.toStdString());
    } catch (const EJournalError& e) {
        Ui().MessageBox(this, Q8(e.what()), U("稼働記録の写し"), MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    Ui().MessageBox(
        this, QString::number(FJournal->Count()) + U(" 件の記録を ") + path + U(" に写しました。"),
        U("稼働記録の写し"), MsgIcon::Information, MsgButtons::Ok);
}
