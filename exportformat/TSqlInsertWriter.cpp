/*
 * Writes each row as one INSERT statement on its own line. Begin must come before WriteRow,
 * because it stores the columns and builds the statement's unchanging head. WriteRow then goes
 * through the columns in order: short values become literals through FDialect, while long ones are
 * passed on as ReadPieces delivers them.
 */
#include "TSqlInsertWriter.h"

#include "TUtf8Mender.h"

#include <QStringList>

void TSqlInsertWriter::Begin(const QList<TExportColumn>& columns) {
    FColumns = columns;
    QStringList names;
    for (const TExportColumn& column : columns)
        names << FDialect.Name(column.Name);
    FStart = (QStringLiteral("INSERT INTO ") + FDialect.Name(FTable) + QStringLiteral(" (") +
              names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ("))
                 .toUtf8();
}

void TSqlInsertWriter::WriteRow(TRowSource& source) {
    Write(FStart);
    for (int i = 0; i < FColumns.size(); ++i) {
        if (i > 0)
            Write(QByteArrayView(", "));
        const TFieldType type = FColumns.at(i).Type;
        if (type == TFieldType::ftMemo) {
            WriteLongText(source, i);
            continue;
        }
        if (type == TFieldType::ftBlob) {
            WriteLongBytes(source, i);
            continue;
        }
        const QVariant value = source.Value(i);
        // NULL is settled here because Literal expects a value that is not NULL.
        Write(value.isNull() ? QByteArray("NULL") : FDialect.Literal(value, type));
    }
    Write(QByteArrayView(");\n"));
}

// Each piece passes the mender first, so hex digits and quoted text are both made from valid
// UTF-8. With lookFirst, a 10-byte text stays undecided to the end and goes out through
// TextLiteral; one of 70000 bytes passes LookAhead and is written as hex.
void TSqlInsertWriter::WriteLongText(TRowSource& source, int column) {
    TUtf8Mender mender;
    // Where literals keep every character, the text goes as it comes; otherwise its first
    // bytes decide, and a longer one goes as its bytes.
    const bool lookFirst = FDialect.LosesCarriageReturns();
    QByteArray head;
    enum class TForm {
        tfUndecided,
        tfQuoted,
        tfBytes
    } form = lookFirst ? TForm::tfUndecided : TForm::tfQuoted;
    // The opening waits for the first write, since ReadPieces tells NULL only by its result and
    // NULL must stand without quotes.
    bool opened = false;
    const auto write = [&](const QByteArray& text) {
        if (form == TForm::tfUndecided) {
            head += text;
            // A text of exactly 65536 bytes still counts as undecided; one byte more turns it to
            // hex.
            if (head.size() <= LookAhead)
                return;
            form = TForm::tfBytes;
            Write(TSqlLiterals::TextOfBytesOpening());
            opened = true;
            Write(head.toHex());
            head.clear();
            return;
        }
        if (!opened)
            Write(form == TForm::tfBytes ? TSqlLiterals::TextOfBytesOpening()
                                         : FDialect.TextOpening());
        opened = true;
        // Both conversions work byte by byte, so converting the pieces separately gives the same
        // result as converting the whole text.
        Write(form == TForm::tfBytes ? text.toHex() : QByteArray(text).replace('\'', "''"));
    };
    const bool present =
        source.ReadPieces(column, [&](QByteArrayView piece) { write(mender.Take(piece)); });
    if (!present) {
        Write(QByteArrayView("NULL"));
        return;
    }
    // Must run even when nothing is left over: for an empty text this call writes the opening
    // quote. It also comes before the test of form, because a last U+FFFD can push head past
    // LookAhead.
    write(mender.Finish());
    if (form == TForm::tfUndecided) {
        Write(FDialect.TextLiteral(head));
        return;
    }
    Write(form == TForm::tfBytes ? TSqlLiterals::TextOfBytesClosing() : QByteArray("'"));
}

void TSqlInsertWriter::WriteLongBytes(TRowSource& source, int column) {
    bool started = false;
    const bool present = source.ReadPieces(column, [&](QByteArrayView piece) {
        if (!started)
            Write(FDialect.BinaryOpening());
        started = true;
        Write(piece.toByteArray().toHex());
    });
    if (!present) {
        Write(QByteArrayView("NULL"));
        return;
    }
    // An empty value that is not NULL may bring no piece, yet still needs its opening, as in X''.
    if (!started)
        Write(FDialect.BinaryOpening());
    Write(FDialect.BinaryClosing());
}
