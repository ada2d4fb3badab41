#pragma once
// The help window: HTML topics of our own in the resources (":/help/<topic>.html"), opened by
// the topic numbers the windows use, and the contents page (":/help/index.html").
#include <QWidget>

class QTextBrowser;

class THelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit THelpViewer(QWidget* parent);
    void ShowTopic(int topic);
    void ShowContents();
    // The page a topic number opens (the contents when the topic has no page of its own).
    static QString TopicUrl(int topic);

private:
    QTextBrowser* FBrowser;
};
