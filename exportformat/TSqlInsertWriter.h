#pragma once

#include "TFormatWriter.h"
#include "TSqlLiterals.h"

/// SQL INSERT statements, one a row and a line, of the columns in their order: "INSERT INTO
/// "t" ("a", "b") VALUES (1, 'x');". Values are literals of the dialect's database; NULL is
/// NULL. Long values are written as they come, piece by piece; where the dialect's text
/// literals lose carriage returns, a long text is looked at for its first 64 KiB, and written
/// as its bytes when it holds one or is longer.
class TSqlInsertWriter : public TFormatWriter {
public:
    /// Bytes of a long text that decide how it is written, where that depends on its content.
    static constexpr qsizetype LookAhead = 64 * 1024;

    /// `table`: the table's name as the database gave it, written as the dialect writes names.
    TSqlInsertWriter(QIODevice& out, TSqlLiterals dialect, QString table)
        : TFormatWriter(out), FDialect(std::move(dialect)), FTable(std::move(table)) {}

    void Begin(const QList<TExportColumn>& columns) override;
    void WriteRow(TRowSource& source) override;
    void End() override {}

private:
    void WriteLongText(TRowSource& source, int column);
    void WriteLongBytes(TRowSource& source, int column);

    TSqlLiterals FDialect;
    QString FTable;
    QList<TExportColumn> FColumns;
    /// "INSERT INTO "t" ("a", "b") VALUES (", the same for every row.
    QByteArray FStart;
};
