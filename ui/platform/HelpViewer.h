#pragma once
// The help window: HTML topics of our own in the resources (":/help/<topic>.html"), opened by
// the topic numbers the windows use, with the contents page (":/help/index.html"), a list of
// all topics and a search over their text.
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;

class THelpViewer : public QWidget
{
    Q_OBJECT
public:
    explicit THelpViewer(QWidget* parent);
    void ShowTopic(int topic);
    // The contents page, with the search field ready for typing.
    void ShowContents();
    // The page a topic number opens (the contents when the topic has no page of its own).
    static QString TopicUrl(int topic);

    // Topics whose title or text contains `text` (letter case ignored), as their page URLs in
    // list order; every topic for an empty text.
    QStringList Search(const QString& text) const;
    QTextBrowser* Browser() const { return FBrowser; }

private:
    struct Topic {
        QString Url;
        QString Title;
        QString PlainText;
    };
    void LoadTopics();
    void FillList(const QString& filter);
    void Open(const QString& url);

    QList<Topic> FTopics;
    QLineEdit* FSearch;
    QListWidget* FList;
    QTextBrowser* FBrowser;
};
