#include "TextCase.h"

#include "TValueSpool.h"

#include <QByteArray>

#include <stdexcept>

namespace bench {

namespace {

/// Bytes written to the spool at a time, as the viewer reads a value.
constexpr qsizetype Piece = 1024 * 1024;

/// The same pseudo-random letters on every run.
class Letters {
public:
    char Next(const char* alphabet, quint32 size) {
        FState = FState * 1664525u + 1013904223u;
        return alphabet[(FState >> 16) % size];
    }

private:
    quint32 FState = 12345;
};

} // namespace

void TextCase::Fill(TValueSpool& spool) const {
    // Letters and digits only: no place where a line may break.
    static constexpr char Alphanumeric[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr char Words[] = "etaoinshrdlucmfwypvbgkqjxz";
    Letters letters;
    QByteArray piece;
    piece.reserve(Piece);
    int column = 0;
    int word = 0;
    for (qint64 written = 0; written < Bytes;) {
        piece.clear();
        while (piece.size() < Piece && written + piece.size() < Bytes) {
            if (LineLength == 0) {
                piece += letters.Next(Alphanumeric, sizeof Alphanumeric - 1);
                continue;
            }
            // Words of two to nine letters, a blank between them, a line break after
            // LineLength characters.
            if (column >= LineLength) {
                piece += '\n';
                column = 0;
                word = 0;
            } else if (word >= 2 + (column % 8)) {
                piece += ' ';
                ++column;
                word = 0;
            } else {
                piece += letters.Next(Words, sizeof Words - 1);
                ++column;
                ++word;
            }
        }
        spool.Append(piece);
        written += piece.size();
    }
}

const QList<TextCase>& textCases() {
    static const QList<TextCase> Cases{
        {QStringLiteral("50mb-lines"), QStringLiteral("50 MB, lines of 100 characters"), 50000000,
         100},
        {QStringLiteral("50mb-one-line"), QStringLiteral("50 MB, one line"), 50000000, 0},
        {QStringLiteral("1mib-one-line"), QStringLiteral("1 MiB, one line"), 1024 * 1024, 0},
        {QStringLiteral("4mib-one-line"), QStringLiteral("4 MiB, one line"), 4 * 1024 * 1024, 0},
    };
    return Cases;
}

const TextCase& textCase(const QString& key) {
    for (const TextCase& found : textCases())
        if (found.Key == key)
            return found;
    throw std::invalid_argument("unknown case " + key.toStdString());
}

} // namespace bench
