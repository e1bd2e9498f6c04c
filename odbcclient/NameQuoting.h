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

} // namespace odbc
