#pragma once

#include <QString>

namespace odbc {

/// A name that the database itself gave (the table list, the driver's descriptors, key
/// columns) as it goes into a statement: always one delimited identifier that can only mean that
/// object, between the driver's `quote` characters with each one inside doubled. Where the
/// driver quotes no names (`quote` empty) only a plain name (ASCII letters, digits and "_", not
/// starting with a digit) goes, unquoted; any other is refused with EODBCPack.
QString quoteIdentifier(const QString& name, const QString& quote);

/// A name read from typed SQL text: unchanged when in capitals it holds " AS " or "{FN ", or when
/// it holds a double quote; between double quotes when it holds a blank or "$"; else unchanged.
QString quoteTypedName(const QString& name);

/// A name that the database gave as a catalog function's pattern argument (SQLColumns' table
/// name) that matches that name alone: each `_` and `%` in it preceded by `escape`, the
/// driver's SQL_SEARCH_PATTERN_ESCAPE, and so is `escape` itself unless the driver takes it as
/// itself (TDriverTraits::PatternEscapeStandsForItself). Unchanged where the driver tells no
/// escape.
QString catalogPattern(const QString& name, const QString& escape, bool escapeStandsForItself);

} // namespace odbc
