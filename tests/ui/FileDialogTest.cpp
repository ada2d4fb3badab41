// The program's file dialogs list sizes and dates in the formats of a Japanese desktop, even when
// the program runs in the C locale (as this test does).
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ui/platform/FileDialogModel.h"
#include "ui/platform/QtUiServices.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiText.h"

namespace
{

void WriteFile(const QString& path, qint64 size, const QDateTime& modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    file.flush(); // a later write would stamp the file again
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class FileDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void SizesAndDatesAreJapanese()
    {
        QVERIFY(InstallQtTranslations());
        QTemporaryDir dir;
        const QDateTime modified(QDate(2001, 2, 3), QTime(4, 5));
        WriteFile(dir.filePath(QStringLiteral("small.txt")), 479, modified);
        WriteFile(dir.filePath(QStringLiteral("large.toml")), 3000000, modified.addDays(300));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

        // The texts of each entry as the dialog's list shows them: size, type, date.
        QMap<QString, QStringList> shown;
        bool ours = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            ours = qobject_cast<TFileDialogModel*>(dialog->proxyModel()) != nullptr;
            QAbstractProxyModel* list = dialog->proxyModel();
            auto* files = dialog->findChild<QFileSystemModel*>();
            QVERIFY(list && files);
            const QModelIndex folder = files->index(dir.path());
            QTRY_COMPARE(files->rowCount(folder), 3);
            for (int row = 0; row < 3; ++row) {
                const QModelIndex name = files->index(row, 0, folder);
                QStringList texts;
                for (int column : {1, 2, 3})
                    texts << list->mapFromSource(name.siblingAtColumn(column)).data().toString();
                shown[name.data().toString()] = texts;
            }
            dialog->grab().save(QDir::temp().filePath(QStringLiteral("tsr-file-dialog.png")));
            dialog->reject();
        });
        FileDialogOptions options;
        options.Title = U("開く");
        options.Filter = U("すべてのﾌｧｲﾙ|*");
        options.Folder = dir.path();
        QtUiServices services;
        QVERIFY(services.OpenFiles(nullptr, options).isEmpty());
        QVERIFY(ours);
        QCOMPARE(shown.value(QStringLiteral("small.txt")).value(0), U("479 バイト"));
        QCOMPARE(shown.value(QStringLiteral("small.txt")).value(2),
                 QStringLiteral("2001/02/03 4:05"));
        QCOMPARE(shown.value(QStringLiteral("large.toml")).value(0), QStringLiteral("2.86 MB"));
        QCOMPARE(shown.value(QStringLiteral("large.toml")).value(2),
                 QStringLiteral("2001/11/30 4:05"));
        // A folder has no size, and its type is Japanese too.
        QCOMPARE(shown.value(QStringLiteral("folder")).value(0), QString());
        QCOMPARE(shown.value(QStringLiteral("folder")).value(1), U("フォルダ"));
    }
};

QTEST_MAIN(FileDialogTest)
#include "FileDialogTest.moc"
