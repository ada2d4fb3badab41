#include "ui/platform/HelpViewer.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

THelpViewer::THelpViewer(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QString::fromUtf8("Tessaryn ヘルプ"));
    resize(640, 520);
    FBrowser = new QTextBrowser(this);
    FBrowser->setOpenLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FBrowser);
}

QString THelpViewer::TopicUrl(int topic)
{
    QString page = QString(":/help/%1.html").arg(topic);
    return QFile::exists(page) ? "qrc" + page : QString("qrc:/help/index.html");
}

void THelpViewer::ShowTopic(int topic)
{
    FBrowser->setSource(QUrl(TopicUrl(topic)));
    show();
    raise();
    activateWindow();
}

void THelpViewer::ShowContents()
{
    FBrowser->setSource(QUrl("qrc:/help/index.html"));
    show();
    raise();
    activateWindow();
}
