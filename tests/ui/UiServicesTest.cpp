// The Qt side of the UI services: message boxes show our texts as typed, Qt's own dialog
// texts are Japanese, and the help window closes on Esc.
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/platform/HelpViewer.h"
#include "ui/platform/QtUiServices.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiText.h"

class UiServicesTest : public QObject
{
    Q_OBJECT
private slots:
    // A machine name with markup and a list of lines come out as the user typed them.
    void MessageBoxesArePlainText()
    {
        const QString text = U("Z<b>太字</b>\n・A\n・B");
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            shown = label->text();
            format = label->textFormat();
            box->button(QMessageBox::Ok)->click();
        });
        QtUiServices services;
        QCOMPARE(services.MessageBox(nullptr, text, QStringLiteral("T"), MsgIcon::Warning,
                                     MsgButtons::Ok),
                 MsgResult::Ok);
        QCOMPARE(shown, text);
        QCOMPARE(format, Qt::PlainText);
    }

    // The input box's prompt is plain text too; OK answers the text, Cancel the initial one.
    void InputBoxPromptIsPlainText()
    {
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        auto answer = [&](bool ok) {
            QTimer::singleShot(0, [&, ok] {
                auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                auto* label = dialog->findChild<QLabel*>();
                QVERIFY(label);
                shown = label->text();
                format = label->textFormat();
                dialog->setTextValue(QStringLiteral("typed"));
                ok ? dialog->accept() : dialog->reject();
            });
        };
        QtUiServices services;
        answer(true);
        QCOMPARE(services.InputBox(nullptr, QStringLiteral("T"), U("<i>条件</i>"),
                                   QStringLiteral("start")),
                 QStringLiteral("typed"));
        QCOMPARE(shown, U("<i>条件</i>"));
        QCOMPARE(format, Qt::PlainText);
        answer(false);
        QCOMPARE(services.InputBox(nullptr, QStringLiteral("T"), QStringLiteral("P"),
                                   QStringLiteral("start")),
                 QStringLiteral("start"));
    }

    void QtsOwnTextsAreJapanese()
    {
        QVERIFY(InstallQtTranslations());
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), U("キャンセル"));
        // The file dialog names file types in the default locale's language.
        QCOMPARE(QLocale().language(), QLocale::Japanese);
        QVERIFY(InstallQtTranslations()); // once only; a second call keeps the first
    }

    // F1 in a modal dialog: the help is that dialog's window, so it is above it and takes
    // input; once the dialog has gone, the help is a window of its own again.
    void HelpOpensAboveAModalDialog()
    {
        QtUiServices services;
        auto* dialog = new QDialog;
        dialog->setModal(true);
        dialog->show();
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        services.ShowHelp(290);
        QWidget* help = nullptr;
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (qobject_cast<THelpViewer*>(w))
                help = w;
        QVERIFY(help != nullptr);
        QVERIFY(help->isWindow() && help->isVisible());
        dialog->close();
        delete dialog;
        services.ShowHelpContents();
        bool own = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            own = own ||
                  (qobject_cast<THelpViewer*>(w) && w->parentWidget() == nullptr && w->isVisible());
        QVERIFY(own);
    }

    void HelpWindowClosesOnEsc()
    {
        THelpViewer viewer(nullptr);
        viewer.ShowContents();
        viewer.show();
        viewer.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!viewer.isVisible());
    }
};

QTEST_MAIN(UiServicesTest)
#include "UiServicesTest.moc"
