#pragma once
// TForm8, the options dialog "ｵﾌﾟｼｮﾝ設定": four spinners for values the main window holds for
// the whole run (font size, graph size, the library of the next start, simulation days) and a
// field for the held share its theory figures are taken at. It only copies them in on show and
// back on OK; every effect comes from the code that reads them. OK and "ｷｬﾝｾﾙ" are the only ways
// out: no Esc, no title-bar buttons. A share that does not read keeps the dialog open.
#include <QDialog>
#include <QSpinBox>
#include <QString>

class QLineEdit;
class QPushButton;
class TMainWindowFacade;

// A spinner whose value sits in a read-only field: it changes only by its arrows (or the arrow
// keys), never by typing, and stops at its ends.
class TOptionSpinner : public QSpinBox
{
    Q_OBJECT
public:
    TOptionSpinner(int minimum, int maximum, int step, bool thousands, QWidget* parent);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;

private:
    bool FThousands;
};

// The controls and the working state of TForm8, which its own handlers use directly; tests
// read them through Controls().
struct TForm8Controls {
    TMainWindowFacade* Owner;
    TOptionSpinner* FontSizeUpDown = nullptr;
    TOptionSpinner* GraphSizeUpDown = nullptr;
    TOptionSpinner* LibNoUpDown = nullptr;
    TOptionSpinner* SimDaysUpDown = nullptr;
    QLineEdit* HeldShareEdit = nullptr; // typed: "0.5", "０．５"
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

class TForm8 : public QDialog, private TForm8Controls
{
    Q_OBJECT
public:
    explicit TForm8(TMainWindowFacade* owner);
    const TForm8Controls& Controls() const { return *this; }

    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What FormShow put into each spinner: a spinner still showing it leaves its value alone,
    // so a value outside the spinner's range (a hand-edited settings file) survives OK.
    int FShownFontSize = 0;
    int FShownGraphSize = 0;
    int FShownLibrary = 0;
    int FShownDays = 0;
    QString FShownHeldShare;
    // The share typed, or why it is refused (shown, the field focused); true when it reads.
    bool ReadHeldShare(double& share);
};
