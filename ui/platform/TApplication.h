#pragma once
// The application object. Its default error report: a conversion error (or another error of
// the core) that reaches the event loop is shown in a message box with its text, and the
// program goes on, as the operation in progress simply ends there.
#include <QApplication>

// The program's title: the main window's caption and the caption of its plain messages.
inline constexpr const char* ApplicationTitle = "Tessaryn 3.00";
QString AppTitle();

// The window font: the Japanese proportional Gothic face at `pointSize`.
inline constexpr QLatin1StringView WindowFontFamily{"IPAPGothic"};

// The settings' font size, for the windows that are not handed it: the message and input boxes
// (the calculators' answers among them) and the chart windows. 0 leaves them Qt's own font.
// The main window sets it with the font size.
void SetFontSizeSetting(int pointSize);
int FontSizeSetting();

// Loads Qt's own texts (file dialogs, the input box's buttons, the overwrite question) in
// Japanese, the language of every text of ours, whatever the user's locale; Qt's texts for the
// user's locale only when the Japanese ones are not installed. False when neither is found.
bool InstallQtTranslations();

class TApplication : public QApplication
{
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the message of the error in flight (call from a catch block).
    static void ShowCurrentError();
};
