#include "TApplication.h"

#include "TExceptionRoute.h"

#include <QFileInfo>
#include <QFont>
#include <QMessageBox>

QString applicationTitle(const QString& executablePath) {
    QString title = QFileInfo(executablePath).fileName();
    const qsizetype fullStop = title.indexOf(QLatin1Char('.'));
    if (fullStop >= 0)
        title.truncate(fullStop);
    if (title.size() > 1)
        title = title.left(1) + title.mid(1).toLower();
    return title;
}

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString exceptionMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    TExceptionRoute::SetHandler(&TApplication::HandleException);
    // The forms are laid out for "MS Sans Serif" 8 pt; fonts of Arial's widths keep their
    // captions inside the fixed control sizes where that Windows font is missing.
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica")});
    // The SQL window's memo: a fixed-pitch font of Courier New's widths.
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("Courier"),
                                QStringLiteral("DejaVu Sans Mono")});
}

TApplication::~TApplication() {
    TExceptionRoute::SetHandler(nullptr);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // The last resort: handlers connected through ConnectHandler catch before Qt's frames.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

void TApplication::HandleException(std::exception_ptr error) noexcept {
    try {
        QMessageBox box(
            QMessageBox::Critical, applicationTitle(QCoreApplication::applicationFilePath()),
            errorBoxText(exceptionMessage(error)), QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    } catch (...) {
        // The error box itself failed; there is no other place to show it.
    }
}
