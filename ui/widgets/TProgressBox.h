#pragma once
// TProgressBox: runs a calculation that may take long (the payout-multiplier estimate behind
// the border calculators) on a worker thread, so the window keeps repainting. The box appears
// only when the calculation is still running after ShowDelayMs, with a bar and a Cancel button;
// until then the user's input waits, so no command can start in between.
//
// The calculation works on its own copies of what it needs and touches no window; it reads
// Stop() and reports its part done through Progress(), both safe from the worker. Cancel (or
// Esc, or closing the box) asks it to stop and the box waits, still repainting, until it has:
// the calculation's result is then dropped.
#include <QDialog>
#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// What the calculation sees of the box, from its worker thread.
class TWorkControl
{
public:
    const std::atomic<bool>& Stop() const { return FStop; }
    bool Stopped() const { return FStop.load(std::memory_order_relaxed); }
    // fraction: 0..1 of the whole calculation.
    void Progress(double fraction);

private:
    friend class TProgressBox;
    std::atomic<bool> FStop{false};
    std::atomic<int> FPerMille{-1}; // -1: no report yet
};

class TProgressBox : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ShowDelayMs = 200;

    // Runs work(control) on a worker thread and waits for it. True when it ran to its end (an
    // exception it threw is thrown again here, on the UI thread); false when the user cancelled.
    static bool Run(QWidget* parent, const QString& caption, const QString& text,
                    const std::function<void(TWorkControl&)>& work);

    QPushButton* CancelButton = nullptr;
    QProgressBar* Bar = nullptr;
    QLabel* Text = nullptr;

protected:
    void reject() override; // Cancel, Esc and the close button

private:
    TProgressBox(QWidget* parent, const QString& caption, const QString& text,
                 TWorkControl& control);
    void ShowProgress();

    TWorkControl& FControl;
    QTimer* FPoll = nullptr;
    bool FFinished = false;
};
