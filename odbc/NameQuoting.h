#pragma once

#include <QString>

namespace odbc {

/// A name that the database itself gave (the table list, the driver's descriptors, key
/// columns) as it goes into a statement: always one identifier, never an expression. It stays
/// as it is when wholly between double quotes or made only of letters (bytes above 127 count as
/// letters), digits and "_"; any other is put between double quotes with inner quotes doubled.
QString QuoteIdentifier(const QString& name);

/// A name read from typed SQL text: unchanged when in capitals it holds " AS " or "{FN ", or when
/// it holds a double quote; between double quotes when it holds a blank or "$"; else unchanged.
QString QuoteTypedName(const QString& name);

} // namespace odbc
