#include "ui/platform/TApplication.h"

#include <clocale>
#include <exception>

#include "platform/ConvertError.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt takes the user's locale for everything; the number texts need C's decimal point.
    std::setlocale(LC_NUMERIC, "C");
    setApplicationName("Tessaryn");
    setApplicationDisplayName("Tessaryn 3.00");
}

void TApplication::ShowCurrentError()
{
    QString text;
    try {
        throw;
    } catch (const EConvertError& e) {
        text = Qs(e.Message);
    } catch (const ECalculationError& e) {
        text = Qs(e.Message);
    } catch (const EWriteError& e) {
        text = Qs(e.Message);
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QString::fromUtf8("予期しないエラーが発生しました。");
    }
    Ui().MessageBox(activeWindow(), text, applicationDisplayName(), MsgIcon::Error,
                    MsgButtons::Ok);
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
