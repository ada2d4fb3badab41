/*
 * Builds the help window and keeps its search field, topic list and page view in step. The
 * constructor reads the resource pages once into FTopics, and the list and the search work from
 * that table alone, without opening the files again. A topic number, a list entry or the contents
 * call goes through Open, which sets the page and brings the window forward, while a link is
 * followed by the browser itself. Both ways end in the browser's sourceChanged signal, which moves
 * the list's mark.
 */
#include "ui/platform/HelpViewer.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "ui/platform/UiText.h"

namespace
{

const QString ContentsUrl = QStringLiteral("qrc:/help/index.html");

// A page that cannot be opened gives an empty string; LoadTopics then lists it under its file
// name, with no text to search.
QString ReadPage(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

THelpViewer::THelpViewer(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(U("Tessaryn ヘルプ"));
    // The help stays open beside the program but never keeps it running on its own.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(760, 540);

    FSearch = new QLineEdit(this);
    FSearch->setPlaceholderText(U("キーワードで検索"));
    FSearch->setClearButtonEnabled(true);
    FList = new QListWidget(this);
    FBrowser = new QTextBrowser(this);
    FBrowser->setOpenLinks(true);

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 4, 0, 4);
    auto* topics = new QLabel(U("トピック(&T)"), side);
    // The label cannot take the focus itself, so its mnemonic, Alt+T, passes it to the search
    // field.
    topics->setBuddy(FSearch);
    sideLayout->addWidget(topics);
    sideLayout->addWidget(FSearch);
    sideLayout->addWidget(FList, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(side);
    splitter->addWidget(FBrowser);
    // Only the page side stretches: a wider window gives its extra width to the text and the list
    // keeps its own. The starting widths, 220 and 540, add up to the window's 760.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 540});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // Esc closes the help as it closes a dialog, wherever the focus is in it.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);

    // FillList reads FTopics, so the topics must be loaded first.
    LoadTopics();
    FillList(QString());
    connect(FSearch, &QLineEdit::textChanged, this, &THelpViewer::FillList);
    connect(FList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Open(item->data(Qt::UserRole).toString()); });
    // The list marks the page shown, also one reached by a link.
    connect(FBrowser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        // Setting the row emits neither itemActivated nor itemClicked, so marking a page does not
        // open it again. When the filter hides the page shown, no row matches and the mark stays
        // as it was.
        for (int i = 0; i < FList->count(); ++i)
            if (FList->item(i)->data(Qt::UserRole).toString() == url.toString())
                FList->setCurrentRow(i);
    });
    // Activation covers the Enter key; this makes a single click enough.
    connect(FList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Open(item->data(Qt::UserRole).toString()); });
}

QString THelpViewer::TopicUrl(int topic)
{
    // Topic 120 looks for ":/help/120.html" and, if it is there, returns "qrc:/help/120.html".
    // That is the spelling LoadTopics stores, which the list compares as text to find the page
    // shown.
    QString page = QStringLiteral(":/help/%1.html").arg(topic);
    return QFile::exists(page) ? QStringLiteral("qrc") + page : ContentsUrl;
}

void THelpViewer::LoadTopics()
{
    // The contents first, then the topics in the order of their numbers.
    QStringList pages =
        QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}, QDir::Files);
    // Names that are not numbers come first, in text order, then the numbers by value: index, 20,
    // 100, where a plain text sort would put 100 before 20.
    std::sort(pages.begin(), pages.end(), [](const QString& a, const QString& b) {
        bool aNumber = false;
        bool bNumber = false;
        int an = QFileInfo(a).baseName().toInt(&aNumber);
        int bn = QFileInfo(b).baseName().toInt(&bNumber);
        if (aNumber != bNumber)
            return !aNumber;
        return aNumber ? an < bn : a < b;
    });
    // The dot must match line breaks too, or a title written over several lines would not be
    // found.
    static const QRegularExpression title(QStringLiteral("<title>(.*)</title>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (const QString& page : pages) {
        QString html = ReadPage(QStringLiteral(":/help/") + page);
        // The document turns the HTML into the text a reader sees, so a search does not hit tag
        // names or attributes.
        QTextDocument document;
        document.setHtml(html);
        QRegularExpressionMatch match = title.match(html);
        QString name = match.hasMatch() ? match.captured(1).trimmed() : page;
        FTopics.push_back({QStringLiteral("qrc:/help/") + page, name, document.toPlainText()});
    }
}

QStringList THelpViewer::Search(const QString& text) const
{
    // The trimmed text is looked for as one piece, not word by word; blanks alone count as empty
    // and match every topic.
    QString needle = text.trimmed();
    QStringList found;
    for (const Topic& topic : FTopics)
        if (needle.isEmpty() || topic.Title.contains(needle, Qt::CaseInsensitive) ||
            topic.PlainText.contains(needle, Qt::CaseInsensitive))
            found << topic.Url;
    return found;
}

void THelpViewer::FillList(const QString& filter)
{
    QStringList found = Search(filter);
    FList->clear();
    for (const Topic& topic : FTopics) {
        if (!found.contains(topic.Url))
            continue;
        // Giving the list as parent appends the item and hands it over; clear() above deletes the
        // items of the previous filter.
        auto* item = new QListWidgetItem(topic.Title, FList);
        item->setData(Qt::UserRole, topic.Url);
    }
}

void THelpViewer::Open(const QString& url)
{
    // A window that is already open may lie behind others, so it is raised and activated as well
    // as shown.
    FBrowser->setSource(QUrl(url));
    show();
    raise();
    activateWindow();
}

void THelpViewer::ShowTopic(int topic)
{
    Open(TopicUrl(topic));
}

void THelpViewer::ShowContents()
{
    Open(ContentsUrl);
    // The focus is set last, once Open has shown and activated the window.
    FSearch->setFocus();
}
