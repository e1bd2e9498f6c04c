/*
 * Drives a writer over a row source and gives writers their shared output and text forms.
 * writeRows asks for the columns once, then alternates NextRow and WriteRow until the source ends.
 */
#include "TFormatWriter.h"

#include "FieldKinds.h"

#include <QIODevice>

#include <cmath>

void TFormatWriter::Write(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    // A partial write counts as a failure too, so a cut file is not taken for a whole one.
    if (FOut.write(bytes.data(), bytes.size()) != bytes.size())
        throw EWriteError("Cannot write: " + FOut.errorString().toStdString());
}

qint64 writeRows(TRowSource& source, TFormatWriter& writer,
                 const std::function<bool(qint64 rows)>& progress) {
    writer.Begin(source.Columns());
    qint64 rows = 0;
    while (source.NextRow()) {
        writer.WriteRow(source);
        ++rows;
        // The row just written is counted, but the output lacks whatever End adds, such as the
        // closing bracket of JSON.
        if (progress && !progress(rows))
            return rows;
    }
    writer.End();
    return rows;
}

namespace exportformat {

QString plainText(const QVariant& value, TFieldType type) {
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftBCD:
    case TFieldType::ftMemo:
        return value.toString();
    case TFieldType::ftFloat: {
        // A negative zero keeps its sign, which a reader would otherwise lose.
        const QString text = dataset::fieldKind(type).Text(value);
        // The test for a minus keeps -1.5 from getting a second one.
        return std::signbit(value.toDouble()) && !text.startsWith(QLatin1Char('-'))
                   ? QLatin1Char('-') + text
                   : text;
    }
    default:
        return dataset::fieldKind(type).Text(value);
    }
}

} // namespace exportformat
