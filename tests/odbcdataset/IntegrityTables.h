#pragma once

// Tables made anew for a test on each driver configuration, and read whole by the database
// itself on another connection: what a change (or taking it back) must leave alone.
#include "EditingDrivers.h"
#include "LinkedDataSet.h"

#include <QRegularExpression>
#include <QtTest>

/// The database's own text of every value of a table: what a change must leave alone.
using Snapshot = QList<QStringList>;

/// A data set on a connection of its own, with a control's window of rows.
struct EditedView : LinkedDataSet {
    static constexpr int Window = 5;

    EditedView() : LinkedDataSet(Window) {}
    void openSql(const QString& sql, bool editable) {
        DataSet.SetSQL(sql);
        DataSet.SetEditable(editable);
        DataSet.Open();
    }
    TField* field(const QString& name) const { return DataSet.FindField(name); }
    /// Makes the row whose first field shows `key` the active one.
    bool goTo(const QString& key) {
        DataSet.First();
        while (DataSet.Fields(0)->DisplayText() != key && !DataSet.Eof())
            DataSet.Next();
        return DataSet.Fields(0)->DisplayText() == key;
    }
};

/// Test tables on the configurations of EditingDrivers.
class IntegrityTables {
public:
    /// Longer than one piece of a long value.
    static constexpr int LongNote = 70000;

    explicit IntegrityTables(EditingDrivers& drivers) : FDrivers(drivers) {}

    static bool isSqlite(const QString& driver) { return EditingDrivers::isSqlite(driver); }
    void connectTo(const QString& driver, THdbc& db) { FDrivers.connectTo(driver, db); }
    void exec(const QString& driver, const QStringList& statements) {
        FDrivers.exec(driver, statements);
    }
    /// A number as Take gives it: SQLite quotes only text.
    static QString number(const QString& driver, const QString& digits) {
        return isSqlite(driver) ? digits : QLatin1Char('\'') + digits + QLatin1Char('\'');
    }
    /// Every value of `columns` in every row, in `order`, as the database writes it as text:
    /// SQLite's quote() tells the storage class and every digit, PostgreSQL's text output is
    /// exact for every type used here.
    Snapshot take(const QString& driver, const QString& table, const QStringList& columns,
                  const QString& order) {
        QStringList texts;
        for (const QString& column : columns)
            texts << (isSqlite(driver) ? QStringLiteral("quote(%1)").arg(column)
                                       : QStringLiteral("quote_nullable(%1::text)").arg(column));
        const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                .arg(texts.join(QStringLiteral(", ")), table, order);
        return FDrivers.query(driver, sql);
    }
    /// A table named after the test and its row, made anew.
    QString freshTable(const QString& driver, const QString& prefix, const QString& columns,
                       const QStringList& rows) {
        QString table = prefix + QLatin1Char('_') + QString::fromLatin1(QTest::currentDataTag());
        table = table.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")),
                                        QStringLiteral("_"));
        QStringList statements{QStringLiteral("DROP TABLE IF EXISTS %1").arg(table),
                               QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns)};
        for (const QString& row : rows)
            statements << QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, row);
        exec(driver, statements);
        return table;
    }

    /// The table of every kind of value the drivers give, three rows: full, full with other
    /// values, and all NULL.
    QString kindsTable(const QString& driver, QStringList& columns) {
        columns = QStringList{"id",     "ts",   "d",    "t",    "n",     "r",   "dbl",
                              "padded", "over", "note", "data", "empty", "big", "small"};
        if (isSqlite(driver)) {
            const QString note =
                QStringLiteral("replace(hex(zeroblob(%1)), '0', 'n')").arg(LongNote / 2);
            // A blob longer than the size SQLite ODBC describes for it, and than one piece.
            const QString blob = QStringLiteral("CAST(%1 AS blob)").arg(note);
            return freshTable(
                driver, QStringLiteral("kinds"),
                QStringLiteral("id integer PRIMARY KEY, ts timestamp, d date, t time, "
                               "n numeric(30,10), r real, dbl double precision, "
                               "padded varchar(20), over varchar(5), note text, data blob, "
                               "empty varchar(10), big integer, small smallint"),
                {QStringLiteral("1, '2024-05-06 07:08:09.123456', '2024-05-06', '07:08:09', "
                                "12345.5, 0.1, 0.30000000000000004, 'ends   ', "
                                "'abcdefghijklmnop', %1, X'00FF10', NULL, 5000000000, 70000")
                     .arg(note),
                 QStringLiteral("2, '2021-03-22 00:00:00', '1999-12-31', '23:59:59', "
                                "-0.5, 2.5, 1e300, 'two  ', 'longer than five', %1, %2, "
                                "NULL, -5000000000, -70000")
                     .arg(note, blob),
                 QStringLiteral("3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                                "NULL, NULL, NULL")});
        }
        return freshTable(
            driver, QStringLiteral("kinds"),
            QStringLiteral("id integer PRIMARY KEY, ts timestamp(6), d date, t time, "
                           "n numeric(30,10), r real, dbl double precision, padded varchar(20), "
                           "over char(8), note text, data bytea, empty varchar(10), big bigint, "
                           "small smallint"),
            {QStringLiteral("1, '2024-05-06 07:08:09.123456', '2024-05-06', '07:08:09', "
                            "12345678901234567890.1234567890, 0.1, 0.30000000000000004, "
                            "'ends   ', 'pad', repeat('n', %1), '\\x00ff10', NULL, "
                            "5000000000, -7")
                 .arg(LongNote),
             QStringLiteral("2, '2021-03-22 00:00:00', '1999-12-31', '23:59:59.5', "
                            "-0.0000000001, 3.4028235e38, 5e-324, 'two  ', 'x', "
                            "repeat('m', %1), '\\x0a', NULL, -9223372036854775808, 32767")
                 .arg(LongNote),
             QStringLiteral("3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                            "NULL, NULL, NULL")});
    }

private:
    EditingDrivers& FDrivers;
};
