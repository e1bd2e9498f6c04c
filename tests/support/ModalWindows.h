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
    bool ran() const { return ran_; }

private:
    std::function<void(QWidget*)> action_;
    QTimer timer_;
    bool ran_ = false;
};

/// Collects the texts of message boxes shown while it lives and closes each with OK.
class MessageBoxCatcher : public QObject {
public:
    MessageBoxCatcher();
    QStringList texts() const { return texts_; }
    /// The caption of the last box.
    QString lastTitle() const { return lastTitle_; }

private:
    QTimer timer_;
    QStringList texts_;
    QString lastTitle_;
};

/// Answers the next modal message box once it shows; `answer` sees it and closes it.
void AnswerNextBox(std::function<void(QMessageBox*)> answer);

} // namespace testsupport
