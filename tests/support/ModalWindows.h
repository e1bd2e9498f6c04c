#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QMessageBox;
class QWidget;

namespace testsupport {

/// Runs `action` once on the first modal widget that appears while this object lives, from
/// inside that widget's own event loop.
class ModalAction : public QObject {
public:
    explicit ModalAction(std::function<void(QWidget*)> action);
    bool ran() const { return FRan; }

private:
    std::function<void(QWidget*)> FAction;
    QTimer FTimer;
    bool FRan = false;
};

/// Collects the texts of message boxes shown while it lives and closes each with OK.
class MessageBoxCatcher : public QObject {
public:
    MessageBoxCatcher();
    QStringList texts() const { return FTexts; }
    /// The caption of the last box.
    QString lastTitle() const { return FLastTitle; }

private:
    QTimer FTimer;
    QStringList FTexts;
    QString FLastTitle;
};

/// Answers the next modal message box once it shows; `answer` sees it and closes it.
void answerNextBox(std::function<void(QMessageBox*)> answer);

} // namespace testsupport
