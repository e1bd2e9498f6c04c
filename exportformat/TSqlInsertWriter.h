#pragma once

#include "TFormatWriter.h"
#include "TSqlDialect.h"

/// SQL INSERT statements, one a row and a line, of the columns in their order: "INSERT INTO
/// "t" ("a", "b") VALUES (1, 'x');". Values are literals of the dialect's database; NULL is
/// NULL. Long values are written as they come, piece by piece.
class TSqlInsertWriter : public TFormatWriter {
public:
    /// `table`: the table's name as the database gave it, written as the dialect writes names.
    TSqlInsertWriter(QIODevice& out, TSqlDialect dialect, QString table)
        : TFormatWriter(out), FDialect(std::move(dialect)), FTable(std::move(table)) {}

    void Begin(const QList<TExportColumn>& columns) override;
    void WriteRow(TRowSource& source) override;
    void End() override {}

private:
    void WriteLongText(TRowSource& source, int column);
    void WriteLongBytes(TRowSource& source, int column);

    TSqlDialect FDialect;
    QString FTable;
    QList<TExportColumn> FColumns;
    /// "INSERT INTO "t" ("a", "b") VALUES (", the same for every row.
    QByteArray FStart;
};
