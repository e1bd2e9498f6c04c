/*
 * Writes rows as lines of separated text. Begin stores the columns and writes their names;
 * WriteRow then goes through the same columns and picks a path by type: long values are streamed
 * in pieces, short ones are written in one go. Text passes through the quoting methods, hex digits
 * do not need them.
 */
#include "TDelimitedWriter.h"

#include "TUtf8Mender.h"

namespace {

const QByteArrayView LineEnd("\r\n");

} // namespace

void TDelimitedWriter::Begin(const QList<TExportColumn>& columns) {
    FColumns = columns;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0)
            Write(FSeparator);
        WriteField(columns.at(i).Name.toUtf8());
    }
    Write(LineEnd);
}

void TDelimitedWriter::WriteRow(TRowSource& source) {
    for (int i = 0; i < FColumns.size(); ++i) {
        if (i > 0)
            Write(FSeparator);
        const TExportColumn& column = FColumns.at(i);
        if (column.Type == TFieldType::ftMemo) {
            WriteLongText(source, i);
            continue;
        }
        if (column.Type == TFieldType::ftBlob) {
            WriteLongBytes(source, i);
            continue;
        }
        const QVariant value = source.Value(i);
        // NULL leaves nothing between the separators, whereas empty text below is written as two
        // quotes.
        if (value.isNull())
            continue;
        if (column.Type == TFieldType::ftBytes) {
            Write(value.toByteArray().toHex());
            continue;
        }
        const QByteArray text = exportformat::plainText(value, column.Type).toUtf8();
        if (text.isEmpty())
            Write(QByteArrayView("\"\""));
        else
            WriteField(text);
    }
    Write(LineEnd);
}

bool TDelimitedWriter::NeedsQuotes(QByteArrayView text) const {
    for (const char c : text)
        if (c == FSeparator || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

void TDelimitedWriter::WriteField(QByteArrayView text) {
    if (!NeedsQuotes(text)) {
        Write(text);
        return;
    }
    Write('"');
    WriteDoubled(text);
    Write('"');
}

// Each run ends with a quote and the next one starts at that same quote, so it is written twice:
// a"b goes out as a" and then "b, giving a""b.
void TDelimitedWriter::WriteDoubled(QByteArrayView text) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == '"') {
            // Up to and with the quote, which then goes once more.
            Write(text.sliced(start, i + 1 - start));
            start = i;
        }
    Write(text.sliced(start));
}

// Text gathers in `head` while quoting is undecided. Once it passes LookAhead the opening quote
// and the gathered text go out, and later pieces are written straight through.
void TDelimitedWriter::WriteLongText(TRowSource& source, int column) {
    TUtf8Mender mender;
    QByteArray head;
    bool quoted = false;
    const bool present = source.ReadPieces(column, [&](QByteArrayView piece) {
        const QByteArray text = mender.Take(piece);
        if (quoted) {
            WriteDoubled(text);
            return;
        }
        head += text;
        if (head.size() > LookAhead) {
            // Too long to look at whole: quoted, whatever follows.
            Write('"');
            WriteDoubled(head);
            head.clear();
            quoted = true;
        }
    });
    if (!present)
        return;
    // The mender may still hold the bytes of an unfinished character; they belong before the
    // closing quote.
    const QByteArray rest = mender.Finish();
    if (quoted) {
        WriteDoubled(rest);
        Write('"');
        return;
    }
    head += rest;
    if (head.isEmpty())
        Write(QByteArrayView("\"\""));
    else
        WriteField(head);
}

void TDelimitedWriter::WriteLongBytes(TRowSource& source, int column) {
    // Each byte becomes two hex digits of its own, so pieces can be converted separately wherever
    // they are cut.
    source.ReadPieces(column, [this](QByteArrayView piece) { Write(piece.toByteArray().toHex()); });
}
