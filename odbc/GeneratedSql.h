#pragma once

#include <QString>
#include <QStringList>

/// The statements that write a row back when the cursor cannot: names already quoted, values
/// as "?" parameters.
namespace odbc::sql {

QString updateText(const QString& table, const QStringList& columns, const QString& condition);
QString insertText(const QString& table, const QStringList& columns);
QString deleteText(const QString& table, const QString& condition);
QString selectText(const QStringList& columns, const QString& table, const QString& condition);
/// "WHERE k1 = ? AND k2 = ?"
QString keyCondition(const QStringList& keys);
QString currentOfCondition(const QString& cursorName);

} // namespace odbc::sql
