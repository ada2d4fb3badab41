#include "ui/platform/TApplication.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <clocale>
#include <exception>

#include "platform/ConvertError.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

bool InstallQtTranslations()
{
    static QPointer<QTranslator> installed;
    if (installed || qApp == nullptr)
        return !installed.isNull();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(qApp);
    // qtbase holds the texts of the widgets and dialogs the program uses.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    if (translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        // The file dialog's type column and other locale texts of Qt follow the default
        // locale; in the user's (often C) locale they read English beside Japanese captions.
        // Digits, decimal point and grouping are the same as in C.
        QLocale::setDefault(japanese);
    } else if (!translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                                 folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

QString AppTitle()
{
    return QString::fromUtf8(ApplicationTitle);
}

namespace
{
int SettingPointSize = 0;
} // namespace

void SetFontSizeSetting(int pointSize)
{
    SettingPointSize = pointSize;
}

int FontSizeSetting()
{
    return SettingPointSize;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt takes the user's locale for everything; the number texts need C's decimal point.
    std::setlocale(LC_NUMERIC, "C");
    // No display name: the desktop would append it to every dialog's title.
    setApplicationName(QStringLiteral("Tessaryn"));
    // Dialogs and message boxes read Japanese in the same face as the main window.
    QFont face = font();
    face.setFamily(WindowFontFamily);
    setFont(face);
    InstallQtTranslations();
}

void TApplication::ShowCurrentError()
{
    QString text;
    try {
        throw;
    } catch (const ETsrError& e) {
        text = Qs(e.Message);
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QString::fromUtf8("予期しないエラーが発生しました。");
    }
    Ui().MessageBox(activeWindow(), text, AppTitle(), MsgIcon::Error, MsgButtons::Ok);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentError();
        return true;
    }
}
