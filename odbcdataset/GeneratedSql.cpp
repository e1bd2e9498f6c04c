/*
 * Builds statement text by plain concatenation, without quoting names or checking for empty lists.
 * The UPDATE, DELETE and SELECT builders append a finished condition that brings its own WHERE, as
 * RowCondition::Text returns it. Markers follow the order of the columns, then of the matches, and
 * values must be bound in that order.
 */
#include "GeneratedSql.h"

namespace {

/// Each name followed by `suffix`, the last separator cut off.
QString joined(const QStringList& names, const QString& suffix, const QString& separator) {
    QStringList parts;
    for (const QString& name : names)
        parts << name + suffix;
    return parts.join(separator);
}

} // namespace

namespace odbc::sql {

QString updateText(const QString& table, const QStringList& columns, const QString& condition) {
    // Columns A and B of T with "WHERE ID = ?" give "UPDATE T SET A = ?, B = ? WHERE ID = ?".
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
           joined(columns, QStringLiteral(" = ?"), QStringLiteral(", ")) + QLatin1Char(' ') +
           condition;
}

QString insertText(const QString& table, const QStringList& columns) {
    QStringList markers;
    for (qsizetype i = 0; i < columns.size(); ++i)
        markers << QStringLiteral("?");
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           markers.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString deleteText(const QString& table, const QString& condition) {
    return QStringLiteral("DELETE FROM ") + table + QLatin1Char(' ') + condition;
}

QString selectText(const QStringList& columns, const QString& table, const QString& condition) {
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM ") + table + QLatin1Char(' ') + condition;
}

QString matchCondition(const QString& name, bool isNull) {
    // A NULL match has no marker, so binding a value for it would shift every later parameter.
    return name + (isNull ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?"));
}

QString whereText(const QStringList& conditions) {
    // Needs at least one condition; an empty list leaves a bare "WHERE ".
    return QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "));
}

QString currentOfCondition(const QString& cursorName) {
    return QStringLiteral("WHERE CURRENT OF ") + cursorName;
}

QString RowCondition::Text() const {
    // A cursor name wins: Matches are then ignored and the condition adds no markers.
    return Positioned() ? currentOfCondition(CursorName) : whereText(Matches);
}

} // namespace odbc::sql
