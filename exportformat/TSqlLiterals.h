#pragma once

#include "TField.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

/// The database whose literals an SQL file is written in.
enum class TSqlDatabase { sdSQLite, sdPostgreSQL, sdSQLServer, sdAccess, sdStandard };

/// How values and names are written as SQL of one database: names between the driver's quote
/// characters as the program writes them (odbc::quoteIdentifier), text between single quotes
/// with each one doubled, numbers exactly as the data set gives them, dates and times in the
/// form the database reads, Booleans and binary values as its literals.
struct TSqlLiterals {
    TSqlDatabase Database = TSqlDatabase::sdStandard;
    /// The driver's quote character for names (TDriverProfile::IdentifierQuote).
    QString Quote = QStringLiteral("\"");

    /// The dialect of the database that SQL_DBMS_NAME names ("SQLite", "PostgreSQL",
    /// "Microsoft SQL Server", "ACCESS", MDB Tools' "MDBTOOLS"); standard SQL for any other.
    static TSqlLiterals ForDatabase(const QString& dbmsName, const QString& quote);

    /// A name as it goes into a statement.
    QString Name(const QString& name) const;
    /// A value, not NULL and not long, as a literal.
    QByteArray Literal(const QVariant& value, TFieldType type) const;
    /// What comes before and after the text of a text literal ("'", or "N'" for SQL Server).
    QByteArray TextOpening() const;
    /// A text literal loses its carriage returns where a line ends: the sqlite3 shell reads
    /// its input by lines and drops a CR before each line feed, inside literals too. Such a
    /// text is then written as its bytes (TextOfBytes).
    bool LosesCarriageReturns() const { return Database == TSqlDatabase::sdSQLite; }
    /// What comes before and after the hex digits of UTF-8 text written as its bytes:
    /// CAST(X'..' AS TEXT).
    static QByteArray TextOfBytesOpening() { return "CAST(X'"; }
    static QByteArray TextOfBytesClosing() { return "' AS TEXT)"; }
    /// A text literal of UTF-8 text whole, as its bytes where LosesCarriageReturns says so.
    QByteArray TextLiteral(const QByteArray& utf8) const;
    /// What comes before and after the hex digits of a binary literal: X'..', '\x..'::bytea,
    /// 0x...
    QByteArray BinaryOpening() const;
    QByteArray BinaryClosing() const;
};
