#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

/// Shows what the database is busy with once it takes a while, with Cancel and, for a run of
/// calls, the progress made; when the database does not answer Cancel, Disconnect gives the
/// statement up (the dialog then finishes with GivenUp). Keys typed for another window never
/// act on it: none counts until the keyboard has been still for a moment since it showed, and
/// no button has the focus or is the default until the user moves to one.
class TWaitDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int GivenUp = 2;
    /// How long after Cancel the database may take before Disconnect is offered.
    static constexpr int DisconnectAfterMs = 3000;
    /// How long the keyboard must be still, once the dialog shows, before its keys count:
    /// typing that goes on as it appears was meant for the window the user typed in.
    static constexpr int KeysAfterStillMs = 500;

    /// `cancel` asks the driver to stop, without waiting for it. Without it, Disconnect is
    /// offered at once.
    TWaitDialog(const QString& what, std::function<void()> cancel, QWidget* parent = nullptr);
    ~TWaitDialog() override;

    QPushButton* CancelButton() const { return FCancel; }
    QPushButton* DisconnectButton() const { return FDisconnect; }
    bool Cancelled() const { return FCancelled.isValid(); }
    /// Shows the progress of a run of calls: `done` of `total` (-1 where not known), told in
    /// words below the bar where `told` is not empty.
    void SetProgress(qint64 done, qint64 total, const QString& told = {});
    /// The progress told in words; empty where none was.
    QString ProgressText() const;

protected:
    /// Closing the window cancels, as the Cancel button does; it never leaves a statement
    /// running unseen.
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// Sees every key typed in the program, to tell typing meant for another window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BtnCancelClick();
    void Tick();
    bool Mine(QObject* watched) const;

    std::function<void()> FCancelCall;
    QLabel* FWhat;
    QProgressBar* FProgress;
    QLabel* FTold;
    QLabel* FState;
    QPushButton* FCancel;
    QPushButton* FDisconnect;
    QTimer* FTicker;
    QElapsedTimer FRunning;
    QElapsedTimer FCancelled;
    /// Since the dialog showed, or since the last key typed before its keys counted.
    QElapsedTimer FStill;
    bool FKeysCount = false;
};
