#pragma once

#include <QApplication>
#include <QString>

#include <exception>

/// The application title: the executable's file name without its folder, cut at its first
/// full stop, every letter after the first in lower case ("/opt/OZMDBViewer" gives
/// "Ozmdbviewer").
QString applicationTitle(const QString& executablePath);

/// The text of the default error box: the message with a full stop appended when its last
/// character sorts after ".".
QString errorBoxText(const QString& message);

/// The message of an exception: what() of a std::exception (UTF-8), a fixed text otherwise.
QString exceptionMessage(std::exception_ptr error);

/// The application object. Every exception that an event handler lets out ends in one place,
/// HandleException, which shows the default error box; the program then goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    /// The default error box: the application title as caption, the message, the error icon
    /// and one OK button. Returns when the user closes it; never throws.
    static void HandleException(std::exception_ptr error) noexcept;
};
