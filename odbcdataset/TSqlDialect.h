#pragma once

#include "TDriverTraits.h"

#include <QString>

class THdbc;

/// What the connected database's SQL offers a filter, and how names and values go into it: from
/// the driver profile the connection probed at connect (the quote character, the DBMS's name, the
/// driver's measured traits).
struct TSqlDialect {
    /// The driver's quote character for names; empty where it quotes none.
    QString Quote;
    /// "Contains, without regard to case" is ILIKE (PostgreSQL). Elsewhere it is LIKE, which
    /// compares as the database does: SQLite without regard to the case of ASCII letters, SQL
    /// Server by the column's collation, most often without regard to case.
    bool HasIlike = false;
    /// IS NULL and IS NOT NULL find no row either way, and no error says so (MDB Tools 1.0,
    /// which has no code for those tests and only writes that on its standard error): such a
    /// filter is refused rather than run.
    bool MisreadsNullTests = false;
    /// NULLs sort before every value in ascending order (SQLite, SQL Server); after them
    /// elsewhere (PostgreSQL, also descending: first).
    bool NullsFirst = false;
    /// A statement's rows are limited by a clause at its end, "LIMIT n" (SQLite, PostgreSQL).
    bool HasLimitClause = false;
    /// The connection's driver builds a cursor's whole result at once
    /// (TDriverProfile::BuildsWholeResult).
    bool BuildsWholeResult = false;
    /// The driver writes nothing: MDB Tools 1.0 opens an Access file read-only.
    bool WritesNothing = false;
    TDriverTraits Driver;

    /// The dialect of the database behind `connection`.
    static TSqlDialect OfConnection(THdbc& connection);
    /// The dialect of a database management system by its name (SQL_DBMS_NAME).
    static TSqlDialect ForDbms(const QString& dbmsName);
};
