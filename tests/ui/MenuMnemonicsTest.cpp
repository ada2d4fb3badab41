// The main window's menus from the keyboard: every item a menu shows can be reached by its
// underlined letter, and no two items of one menu share a letter (the second could never be
// chosen by it).
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "MainWindowSupport.h"

namespace
{

// The underlined letter of a caption ("&&" is a plain "&"), or 0 for none.
QChar Mnemonic(const QString& text)
{
    const QString caption = text.section(u'\t', 0, 0);
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return caption[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

void CheckMenu(const QString& path, QMenu* menu)
{
    QHash<QChar, QString> taken;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString where = path + QStringLiteral(" > ") + action->text();
        const QChar letter = Mnemonic(action->text());
        QVERIFY2(!letter.isNull(), qPrintable(where + QStringLiteral(": no underlined letter")));
        QVERIFY2(!taken.contains(letter),
                 qPrintable(where + QStringLiteral(": the letter of ") + taken.value(letter)));
        taken.insert(letter, action->text());
        if (action->menu())
            CheckMenu(where, action->menu());
    }
}

} // namespace

class MenuMnemonicsTest : public QObject
{
    Q_OBJECT

private slots:
    void EveryItemHasALetterOfItsOwn()
    {
        TMainWindowFolder folder;
        TForm1& form = folder.Start();
        QMenu bar;
        for (QAction* top : form.menuBar()->actions())
            bar.addAction(top);
        CheckMenu(QStringLiteral("menu bar"), &bar);
    }
};

QTEST_MAIN(MenuMnemonicsTest)
#include "MenuMnemonicsTest.moc"
