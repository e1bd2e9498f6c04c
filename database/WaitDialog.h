#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

/// Shows what the database is busy with once it takes a while, with Cancel; when the database
/// does not answer Cancel, Disconnect gives the statement up. Ends with Accepted when the
/// statement ended, with GivenUp when the user disconnected.
class TWaitDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int GivenUp = 2;
    /// How long after Cancel the database may take before Disconnect is offered.
    static constexpr int DisconnectAfterMs = 3000;

    /// `cancel` asks the driver to stop, without waiting for it. Without it, Disconnect is
    /// offered at once.
    TWaitDialog(const QString& what, std::function<void()> cancel, QWidget* parent = nullptr);

    QPushButton* CancelButton() const { return FCancel; }
    QPushButton* DisconnectButton() const { return FDisconnect; }

protected:
    /// Closing the window cancels, as the Cancel button does; it never leaves a statement
    /// running unseen.
    void reject() override;

private:
    void BtnCancelClick();
    void Tick();

    std::function<void()> FCancelCall;
    QLabel* FWhat;
    QLabel* FState;
    QPushButton* FCancel;
    QPushButton* FDisconnect;
    QTimer* FTicker;
    QElapsedTimer FRunning;
    QElapsedTimer FCancelled;
};
