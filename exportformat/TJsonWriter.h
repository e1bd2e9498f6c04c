#pragma once

#include "TFormatWriter.h"

#include <QStringList>

/// JSON (RFC 8259, UTF-8): an array of objects, one a row, keyed by the column names (a name
/// that repeats gets "_2", "_3", ... after it). NULL is null, Booleans true and false; a number
/// is a JSON number only where a reader gets its value exactly (integers within 2^53, a decimal
/// that a double holds exactly, a finite floating-point value in the digits that read back as
/// it), a string otherwise. Dates and times are ISO strings, bytes base64 strings.
class TJsonWriter : public TFormatWriter {
public:
    using TFormatWriter::TFormatWriter;

    void Begin(const QList<TExportColumn>& columns) override;
    void WriteRow(TRowSource& source) override;
    void End() override;

private:
    void WriteString(QByteArrayView utf8);
    /// Text between the quotes of a string, escaped.
    void WriteEscaped(QByteArrayView utf8);
    void WriteValue(const QVariant& value, TFieldType type);
    void WriteLongText(TRowSource& source, int column);
    void WriteLongBytes(TRowSource& source, int column);

    QList<TExportColumn> FColumns;
    /// Each column's key, written once: "name":
    QList<QByteArray> FKeys;
    qint64 FRows = 0;
};

namespace exportformat {

/// A decimal's text as a JSON number where a double holds its value exactly ("1234.500",
/// "-0.25"); empty where it does not ("0.1") or the text is no JSON number.
QByteArray exactJsonNumber(const QString& decimal);

} // namespace exportformat
