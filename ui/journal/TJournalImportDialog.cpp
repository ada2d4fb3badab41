// The journal's import dialog.
#include "ui/journal/TJournalImportDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/TypedNumber.h"
#include "ui/platform/HelpContext.h"
#include "ui/platform/UiText.h"

namespace
{

constexpr int PreviewRows = 5;
// ChoiceChange recognises this entry by its text, so the list and the comparison must share the
// constant.
const char* const MakeHere = "その場で作る...";

QString Q8(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace

TJournalImportDialog::TJournalImportDialog(const std::vector<CsvRecord>& records,
                                           CsvImportOptions options, TReader read,
                                           std::vector<std::string> halls,
                                           std::vector<std::string> machines, QWidget* parent)
    : QDialog(parent), FOptions(std::move(options)), FRead(std::move(read)),
      FHalls(std::move(halls)), FMachines(std::move(machines))
{
    setWindowTitle(U("CSV取り込み"));
    SetHelpTopic(this, 280);
    // The first record is the heading row. It must be read before the field box and the preview
    // are built, since both use it; with no records they get no headers.
    if (!records.empty())
        FHeaders = records.front().Fields;

    QWidget* fields = CreateFieldBox();
    CreatePreview(records);
    // Created without a parent here and below; adding them to the layout hands them to the dialog.
    Unmatched = new QTableWidget(0, 3);
    Unmatched->setHorizontalHeaderLabels({U("名前"), U("行数"), U("取り込み方")});
    Unmatched->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Unmatched->verticalHeader()->hide();
    Unmatched->horizontalHeader()->setStretchLastSection(true);
    SummaryLabel = new QLabel;
    SummaryLabel->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fields);
    layout->addWidget(new QLabel(U("ファイルの最初の行")));
    layout->addWidget(Preview, 1);
    layout->addWidget(new QLabel(U("ホール（条件セット）にも機種（ライブラリ）にもない名前")));
    layout->addWidget(Unmatched, 1);
    layout->addWidget(SummaryLabel);
    layout->addWidget(CreateButtons());
    // Measured in the font's own characters and lines, 110 by 40, so the dialog grows with the
    // font.
    resize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 40);
    // Comes last because it reads the field combos and the year and writes to the list, the
    // summary and the OK button, which must all exist.
    Recheck();
}

QWidget* TJournalImportDialog::CreateFieldBox()
{
    const CsvMapping suggested = SuggestCsvMapping(FHeaders, FOptions.Mapping);
    // The fields, two columns of them, each with the headers of the file to choose from.
    auto* fields = new QGroupBox(U("列の対応づけ（見出し）"));
    auto* grid = new QGridLayout(fields);
    int at = 0;
    for (const CsvFieldName& f : CsvFields()) {
        auto* combo = new QComboBox;
        // The empty string as data marks a field with no column; Options passes it on as that
        // field's mapping.
        combo->addItem(U("（なし）"), QString());
        for (const std::string& h : FHeaders)
            combo->addItem(Q8(h), Q8(h));
        const auto chosen = suggested.find(f.Key);
        // The suggestion names a header by its text, which is also each entry's data, so it is
        // found by data. A field without a suggestion stays on the first entry.
        combo->setCurrentIndex(chosen == suggested.end() ? 0 : combo->findData(Q8(chosen->second)));
        FieldCombos[f.Key] = combo;
        const QString label = Q8(f.Header) + (f.Required ? U(" *") : QString());
        // Two fields to a row, each a label and a combo: the field at 3 gets row 1, label in
        // column 2, combo in column 3.
        grid->addWidget(new QLabel(label), at / 2, (at % 2) * 2);
        grid->addWidget(combo, at / 2, (at % 2) * 2 + 1);
        connect(combo, &QComboBox::activated, this, &TJournalImportDialog::Recheck);
        ++at;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    YearEdit = new QLineEdit;
    YearEdit->setPlaceholderText(U("例: 2026"));
    if (FOptions.Year > 0)
        YearEdit->setText(QString::number(FOptions.Year));
    // Fires on Enter or on leaving the field, so the file is not read again at each key.
    connect(YearEdit, &QLineEdit::editingFinished, this, &TJournalImportDialog::Recheck);
    // Clear of the field rows for odd and even counts: 5 fields fill rows 0 to 2 and the year
    // takes row 3.
    grid->addWidget(new QLabel(U("年のない日付の年")), at / 2 + 1, 0);
    grid->addWidget(YearEdit, at / 2 + 1, 1);
    return fields;
}

void TJournalImportDialog::CreatePreview(const std::vector<CsvRecord>& records)
{
    // The first rows as the file holds them.
    Preview = new QTableWidget;
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview->setColumnCount(static_cast<int>(FHeaders.size()));
    QStringList headers;
    for (const std::string& h : FHeaders)
        headers << Q8(h);
    Preview->setHorizontalHeaderLabels(headers);
    // The heading row is not counted: 3 records give 2 rows. No records give -1, which the row
    // count clamps to 0 and the loop never enters.
    const int shown = std::min<int>(PreviewRows, static_cast<int>(records.size()) - 1);
    Preview->setRowCount(std::max(0, shown));
    for (int r = 0; r < shown; ++r) {
        const CsvRecord& record = records[static_cast<size_t>(r) + 1];
        // Fields beyond the headers are not shown; a short record leaves its last cells empty.
        for (size_t c = 0; c < record.Fields.size() && c < FHeaders.size(); ++c)
            Preview->setItem(r, static_cast<int>(c), new QTableWidgetItem(Q8(record.Fields[c])));
    }
    Preview->resizeColumnsToContents();
}

QWidget* TJournalImportDialog::CreateButtons()
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    OkButton->setText(U("取り込む"));
    buttons->button(QDialogButtonBox::Cancel)->setText(U("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}

// Starts from the options given to the constructor and replaces what the controls decide, so the
// other settings pass through unchanged.
CsvImportOptions TJournalImportDialog::Options() const
{
    CsvImportOptions options = FOptions;
    options.Mapping.clear();
    for (const auto& [key, combo] : FieldCombos)
        options.Mapping[key] = combo->currentData().toString().toStdString();
    int32_t year = 0;
    // An empty or unreadable year becomes 0, the value the constructor shows as an empty field.
    options.Year = TryReadTypedInt(YearEdit->text().toStdString(), year) ? year : 0;
    options.HallAs.clear();
    options.MachineAs.clear();
    options.SkipUnmatched = false;
    for (const auto& [which, combo] : FChoices) {
        const int choice = combo->currentIndex();
        // Skipping is one flag for the whole reading, not a mark per name. While other names are
        // undecided, Recheck's own test keeps OK disabled.
        if (choice == SkipChoice)
            options.SkipUnmatched = true;
        else if (choice > SkipChoice && combo->currentData().isValid())
            (which.first ? options.MachineAs : options.HallAs)[which.second] =
                combo->currentData().toString().toStdString();
    }
    return options;
}

// Looks by name alone, hall or machine, and returns the first match; null when the name is not
// listed.
QComboBox* TJournalImportDialog::ChoiceFor(const std::string& name) const
{
    for (const auto& [which, combo] : FChoices)
        if (which.second == name)
            return combo;
    return nullptr;
}

void TJournalImportDialog::Recheck()
{
    // Must come before Options, which reads the choices from the combos this rebuilds. Each check
    // therefore reads the file twice: once without choices for the list, once with them for the
    // result.
    FillUnmatched();
    FResult = FRead(Options());
    bool decided = true;
    for (const auto& [which, combo] : FChoices)
        decided = decided && combo->currentIndex() != NoChoice;
    QString summary;
    if (FResult.FileProblem) {
        // Relies on the reader to give at least one error with a file problem.
        summary = Q8(FResult.Errors.front().Message);
    } else {
        summary = U("取り込める記録 %1 件").arg(FResult.Sessions.size());
        if (FResult.Skipped > 0)
            summary += U("、取り込まない行 %1").arg(FResult.Skipped);
        if (!FResult.Errors.empty())
            summary += U("、誤りのある行 %1（%2 行目: %3）")
                           .arg(FResult.Errors.size())
                           .arg(FResult.Errors.front().Line)
                           .arg(Q8(FResult.Errors.front().Message));
        if (!decided)
            summary += U("。ない名前の取り込み方を選んでください");
    }
    SummaryLabel->setText(summary);
    OkButton->setEnabled(!FResult.FileProblem && decided && !FResult.Unmatched() &&
                         !FResult.Sessions.empty());
}

void TJournalImportDialog::FillUnmatched()
{
    // Every name met stays listed with its choice; the counts are those of this reading.
    CsvImportOptions options = Options();
    options.HallAs.clear();
    options.MachineAs.clear();
    options.SkipUnmatched = false;
    // With the choices taken out, names already assigned or skipped are still reported as
    // unmatched and keep their row.
    const CsvImport raw = FRead(options);
    std::vector<std::tuple<bool, std::string, int>> rows;
    for (const auto& [name, count] : raw.UnmatchedHalls)
        rows.emplace_back(false, name, count);
    for (const auto& [name, count] : raw.UnmatchedMachines)
        rows.emplace_back(true, name, count);
    // Choices are saved by index before the old combos go. The indexes still fit the new lists
    // because ChoiceChange adds a made machine at the end of the known ones.
    std::map<std::pair<bool, std::string>, int> chosen;
    for (const auto& [which, combo] : FChoices)
        if (combo)
            chosen[which] = combo->currentIndex();
    // Replacing the cell widgets deletes the old combos, so their pointers are dropped first.
    FChoices.clear();
    Unmatched->setRowCount(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& [machine, name, count] = rows[r];
        const int row = static_cast<int>(r);
        Unmatched->setItem(row, 0,
                           new QTableWidgetItem((machine ? U("機種 ") : U("ホール ")) + Q8(name)));
        Unmatched->setItem(row, 1, new QTableWidgetItem(QString::number(count)));
        auto* combo = new QComboBox;
        combo->addItem(U("（選んでください）"));
        combo->addItem(U("この行を取り込まない"));
        for (const std::string& known : machine ? FMachines : FHalls)
            combo->addItem(Q8(known), Q8(known));
        if (machine && FMakeMachine)
            combo->addItem(U(MakeHere));
        const auto before = chosen.find({machine, name});
        // A saved index past the end of the new list is ignored, leaving the name undecided.
        if (before != chosen.end() && before->second < combo->count())
            combo->setCurrentIndex(before->second);
        Unmatched->setCellWidget(row, 2, combo);
        FChoices[{machine, name}] = combo;
        const std::string copy = name;
        const bool isMachine = machine;
        // The signal answers only the user's own selection, so restoring a choice above does not
        // start another check. The name is captured as a copy because the rows are gone when the
        // slot runs.
        connect(combo, &QComboBox::activated, this,
                [this, combo, isMachine, copy] { ChoiceChange(combo, isMachine, copy); });
    }
    Unmatched->resizeColumnsToContents();
}

void TJournalImportDialog::ChoiceChange(QComboBox* combo, bool machine, const std::string& name)
{
    if (machine && FMakeMachine && combo->currentText() == U(MakeHere)) {
        const std::optional<std::string> made = FMakeMachine(name);
        if (!made) {
            // Nothing was made, so the name goes back to undecided and OK stays disabled.
            combo->setCurrentIndex(NoChoice);
        } else {
            FMachines.push_back(*made);
            // Goes in just before the making entry, which stays last. With two known machines the
            // list has 5 entries; the new one lands at index 4, which is the new count of 6 less
            // 2, and the rebuilt list puts it there too.
            combo->insertItem(combo->count() - 1, Q8(*made), Q8(*made));
            combo->setCurrentIndex(combo->count() - 2);
        }
    }
    // Re-reading rebuilds the list: the slot's own combo must not be deleted under it.
    QMetaObject::invokeMethod(this, &TJournalImportDialog::Recheck, Qt::QueuedConnection);
}
