#include "ui/widgets/TProgressBox.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>

#include "ui/platform/UiText.h"

namespace
{

constexpr int PollMs = 100;

} // namespace

void TWorkControl::Progress(double fraction)
{
    if (!(fraction >= 0))
        fraction = 0;
    FPerMille.store(static_cast<int>(std::lround(std::min(fraction, 1.0) * 1000)),
                    std::memory_order_relaxed);
}

TProgressBox::TProgressBox(QWidget* parent, const QString& caption, const QString& text,
                           TWorkControl& control)
    : QDialog(parent), FControl(control)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    Text = new QLabel(text, this);
    Text->setTextFormat(Qt::PlainText);
    Bar = new QProgressBar(this);
    Bar->setRange(0, 0); // moving until the calculation reports its part done
    Bar->setMinimumWidth(280);
    CancelButton = new QPushButton(U("ｷｬﾝｾﾙ"), this);
    CancelButton->setDefault(true);
    layout->addWidget(Text);
    layout->addWidget(Bar);
    layout->addWidget(CancelButton, 0, Qt::AlignCenter);
    connect(CancelButton, &QPushButton::clicked, this, &TProgressBox::reject);
    FPoll = new QTimer(this);
    connect(FPoll, &QTimer::timeout, this, &TProgressBox::ShowProgress);
    FPoll->start(PollMs);
}

bool TProgressBox::Run(QWidget* parent, const QString& caption, const QString& text,
                       const std::function<void(TWorkControl&)>& work)
{
    TWorkControl control;
    TProgressBox box(parent, caption, text, control);
    QEventLoop wait;
    bool waiting = true;
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work(control);
        } catch (...) {
            error = std::current_exception();
        }
        // The box lives until the worker is joined, so the call always finds it.
        QMetaObject::invokeMethod(
            &box,
            [&] {
                box.FFinished = true;
                if (waiting)
                    wait.quit();
                if (box.isVisible())
                    box.done(control.Stopped() ? QDialog::Rejected : QDialog::Accepted);
            },
            Qt::QueuedConnection);
    });
    // A short calculation ends before the box would be worth showing; until then the input
    // waits (it is not lost) and the window still repaints.
    QTimer::singleShot(ShowDelayMs, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    waiting = false;
    if (!box.FFinished)
        box.exec();
    // The box can also end with the application (a quit from the session): stop the worker.
    if (!box.FFinished)
        control.FStop.store(true, std::memory_order_relaxed);
    worker.join();
    if (control.Stopped())
        return false;
    if (error)
        std::rethrow_exception(error);
    return true;
}

void TProgressBox::reject()
{
    if (FFinished) {
        QDialog::reject();
        return;
    }
    // The box stays until the calculation has stopped: it still owns the worker.
    FControl.FStop.store(true, std::memory_order_relaxed);
    CancelButton->setEnabled(false);
    Text->setText(U("中止しています..."));
}

void TProgressBox::ShowProgress()
{
    const int perMille = FControl.FPerMille.load(std::memory_order_relaxed);
    if (perMille < 0)
        return;
    if (Bar->maximum() != 1000)
        Bar->setRange(0, 1000);
    Bar->setValue(perMille);
}
