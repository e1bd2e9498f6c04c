/*
 * Turns values and names into SQL text for one database. ForDatabase picks the dialect from the
 * DBMS name, and the other methods branch on that choice. Literal handles whole values; the
 * opening and closing methods give the same delimiters separately, so that a caller can write a
 * long value between them in pieces.
 */
#include "TSqlLiterals.h"

#include "NameQuoting.h"
#include "TFormatWriter.h"

#include <cmath>

namespace {

/// Text between single quotes, each one doubled.
QByteArray quoted(const QByteArray& opening, QByteArray text) {
    // The text is taken by value, so the replacement leaves the caller's copy alone: it's becomes
    // 'it''s'.
    return opening + text.replace('\'', "''") + '\'';
}

} // namespace

// Names are compared in lower case. SQL Server is looked for anywhere in the name, as a vendor's
// name may stand before it, while the Access names must match whole. A name that matches nothing
// keeps the default, sdStandard.
TSqlLiterals TSqlLiterals::ForDatabase(const QString& dbmsName, const QString& quote) {
    TSqlLiterals dialect;
    dialect.Quote = quote;
    const QString name = dbmsName.toLower();
    if (name.startsWith(QLatin1String("sqlite")))
        dialect.Database = TSqlDatabase::sdSQLite;
    else if (name.startsWith(QLatin1String("postgresql")))
        dialect.Database = TSqlDatabase::sdPostgreSQL;
    else if (name.contains(QLatin1String("sql server")))
        dialect.Database = TSqlDatabase::sdSQLServer;
    else if (name == QLatin1String("access") || name == QLatin1String("mdbtools"))
        dialect.Database = TSqlDatabase::sdAccess;
    return dialect;
}

QString TSqlLiterals::Name(const QString& name) const {
    return odbc::quoteIdentifier(name, Quote);
}

QByteArray TSqlLiterals::TextOpening() const {
    // Without the N, SQL Server reads the literal in the code page of the database's collation and
    // loses characters outside it.
    return Database == TSqlDatabase::sdSQLServer ? QByteArray("N'") : QByteArray("'");
}

QByteArray TSqlLiterals::TextLiteral(const QByteArray& utf8) const {
    // The bytes of "a", CR, LF become CAST(X'610d0a' AS TEXT). Hex digits contain no quote, so
    // nothing needs doubling on this path.
    if (LosesCarriageReturns() && utf8.contains('\r'))
        return TextOfBytesOpening() + utf8.toHex() + TextOfBytesClosing();
    return quoted(TextOpening(), utf8);
}

// Must stay paired with BinaryClosing: the bytes 01 FF come out as X'01ff', '\x01ff'::bytea or
// 0x01ff.
QByteArray TSqlLiterals::BinaryOpening() const {
    switch (Database) {
    case TSqlDatabase::sdPostgreSQL:
        return "'\\x";
    case TSqlDatabase::sdSQLServer:
    case TSqlDatabase::sdAccess:
        return "0x";
    default:
        return "X'";
    }
}

QByteArray TSqlLiterals::BinaryClosing() const {
    switch (Database) {
    case TSqlDatabase::sdPostgreSQL:
        return "'::bytea";
    case TSqlDatabase::sdSQLServer:
    case TSqlDatabase::sdAccess:
        // A 0x literal has no quotes and ends at the first character that is no hex digit.
        return {};
    default:
        return "'";
    }
}

// Numbers, finite floats, dates and text are built from plainText's result; Booleans and bytes are
// taken from the value itself.
QByteArray TSqlLiterals::Literal(const QVariant& value, TFieldType type) const {
    const QByteArray text = exportformat::plainText(value, type).toUtf8();
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftBCD:
        // Exactly as given: a decimal keeps every digit and its scale.
        return text.trimmed();
    case TFieldType::ftFloat: {
        const double number = value.toDouble();
        if (std::isfinite(number))
            return text;
        // PostgreSQL takes the non-finite values as quoted words.
        if (Database == TSqlDatabase::sdPostgreSQL)
            return std::isnan(number) ? "'NaN'" : number > 0 ? "'Infinity'" : "'-Infinity'";
        // SQLite reads a number beyond a double's range as infinity; NaN it keeps as NULL.
        if (Database == TSqlDatabase::sdSQLite && !std::isnan(number))
            return number > 0 ? "9e999" : "-9e999";
        // Reached by NaN in SQLite and by NaN and both infinities in the dialects other than
        // SQLite and PostgreSQL.
        return "NULL";
    }
    case TFieldType::ftBoolean:
        if (Database == TSqlDatabase::sdPostgreSQL || Database == TSqlDatabase::sdStandard)
            return value.toBool() ? "TRUE" : "FALSE";
        if (Database == TSqlDatabase::sdAccess)
            return value.toBool() ? "True" : "False";
        // SQLite and SQL Server get digits; SQL Server has no TRUE or FALSE literal for its bit
        // type.
        return value.toBool() ? "1" : "0";
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        switch (Database) {
        case TSqlDatabase::sdAccess:
            return '#' + text + '#';
        case TSqlDatabase::sdSQLServer:
            // ISO 8601 with the T: read alike whatever the session's language.
            return quoted("'", type == TFieldType::ftDateTime ? QByteArray(text).replace(' ', 'T')
                                                              : text);
        // Standard SQL names the type before the string, so the text 2024-01-31 becomes DATE
        // '2024-01-31'.
        case TSqlDatabase::sdStandard:
            return (type == TFieldType::ftDate   ? QByteArray("DATE ")
                    : type == TFieldType::ftTime ? QByteArray("TIME ")
                                                 : QByteArray("TIMESTAMP ")) +
                   quoted("'", text);
        default:
            return quoted("'", text);
        }
    case TFieldType::ftBytes:
    case TFieldType::ftBlob:
        return BinaryOpening() + value.toByteArray().toHex() + BinaryClosing();
    // Every type not listed above is written as text, with the carriage return check of
    // TextLiteral.
    default:
        return TextLiteral(text);
    }
}
