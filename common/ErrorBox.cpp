/*
 * Blocks the caller with a critical message box, parented to the active window if there is one.
 */
#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

void ShowErrorBox(const QString& Message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), Message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
