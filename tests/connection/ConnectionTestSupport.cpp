/*
 * Turns connection records, frames and widget trees into plain values a test can compare, with
 * accessible matches gathered depth first, a parent before its children.
 */
#include "ConnectionTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

char* toString(const TOZMDBConnectionDetails& details) {
    const QString text =
        QStringLiteral("{Database=%1, ConnectionMethod=%2, ODBCDatasource=\"%3\", "
                       "DatabaseUsername=\"%4\", DatabasePassword=(%5 characters), "
                       "SQLSRVServer=\"%6\", SQLSRVDatabase=\"%7\", AccessDatabase=\"%8\"}")
            .arg(int(details.Database))
            .arg(int(details.ConnectionMethod))
            .arg(details.ODBCDatasource, details.DatabaseUsername)
            .arg(details.DatabasePassword.size())
            .arg(details.SQLSRVServer, details.SQLSRVDatabase, details.AccessDatabase);
    // The returned text is a heap copy, which QCOMPARE frees after use.
    return QTest::toString(text);
}

QString shownPanel(const TOZMDBConnectionFrame& frame) {
    QStringList shown;
    for (const QWidget* panel : {frame.SQLSRVPanel, frame.AccessPanel, frame.ODBCPanel}) {
        // isHidden() reads the panel's own flag, so the answer holds even while the frame itself
        // is not on screen.
        if (!panel->isHidden())
            shown.append(panel->objectName());
    }
    // Two shown panels give both names, as in "A+B", so a comparison with one name fails.
    return shown.join(QLatin1Char('+'));
}

namespace {

void collectNamed(QAccessibleInterface* node, const QString& name,
                  QList<QAccessibleInterface*>& found) {
    if (node == nullptr)
        return;
    // A label can carry the same text as its control; it is no match, but its children are still
    // searched.
    if (node->role() != QAccessible::StaticText && node->text(QAccessible::Name) == name)
        found.append(node);
    for (int index = 0; index < node->childCount(); ++index)
        collectNamed(node->child(index), name, found);
}

} // namespace

QList<QAccessibleInterface*> accessibleNamed(QWidget* root, const QString& name) {
    QList<QAccessibleInterface*> found;
    collectNamed(QAccessible::queryAccessibleInterface(root), name, found);
    return found;
}
