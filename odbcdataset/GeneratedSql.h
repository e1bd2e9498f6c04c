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
/// "name = ?", or "name IS NULL" where the value is NULL, which "=" finds nowhere.
QString matchCondition(const QString& name, bool isNull);
/// "WHERE c1 AND c2 ..."
QString whereText(const QStringList& conditions);
QString currentOfCondition(const QString& cursorName);

/// Where a generated statement finds its row: the cursor's current row where a cursor is
/// named, else every match (each "name = ?" or "name IS NULL").
struct RowCondition {
    QString CursorName;
    QStringList Matches;

    bool Positioned() const { return !CursorName.isEmpty(); }
    /// "WHERE CURRENT OF c", or "WHERE m1 AND m2 ..."
    QString Text() const;
};

} // namespace odbc::sql
