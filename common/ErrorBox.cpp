/*
 * Runs a critical message box over the active window, or without a parent when none is active.
 */
#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

void ShowErrorBox(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
