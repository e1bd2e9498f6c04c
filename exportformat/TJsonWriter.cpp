/*
 * Writes rows as a JSON array with one object a row. Begin must come first, as it prepares the
 * keys and resets the row count that WriteRow uses to place commas; End closes the array. Large
 * integers and decimals are written as numbers only where a double holds them exactly, and as
 * strings otherwise. Long values are streamed, with a helper holding back the bytes that a piece
 * boundary cuts off.
 */
#include "TJsonWriter.h"

#include "TUtf8Mender.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

/// The largest integer below which every integer is a double of its own.
constexpr qint64 ExactIntegers = qint64(1) << 53;

/// A decimal number in one form for comparing: 0.Digits × 10^Exponent, without leading or
/// trailing zeros (none at all for zero).
struct TDecimalValue {
    bool Negative = false;
    std::string Digits;
    long Exponent = 0;

    bool operator==(const TDecimalValue&) const = default;
};

/// `text` of digits with an optional sign, point and exponent.
TDecimalValue decimalValue(std::string_view text) {
    // For "-12.50e1" the digits are 1250, the point is at 2 and the exponent is 1. With the
    // trailing zero dropped that is -0.125 × 10^3, the same form that "-125" gives.
    TDecimalValue value;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        value.Negative = text[i++] == '-';
    long point = -1;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.')
            point = static_cast<long>(value.Digits.size());
        else
            value.Digits += text[i];
    }
    if (point < 0)
        point = static_cast<long>(value.Digits.size());
    long exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over.
    if (i < text.size())
        std::from_chars(text.data() + i + 1 + (text[i + 1] == '+' ? 1 : 0),
                        text.data() + text.size(), exponent);
    const size_t leading = value.Digits.find_first_not_of('0');
    if (leading == std::string::npos) {
        // Zero keeps its sign but no digits or exponent, so "0.00" equals "0e5" and differs from
        // "-0".
        value.Digits.clear();
        return value;
    }
    value.Digits.erase(0, leading);
    // Each leading zero dropped lowers the exponent by one: "0.005" has its point at 1 and three
    // leading zeros, which gives 0.5 × 10^-2.
    value.Exponent = point + exponent - static_cast<long>(leading);
    value.Digits.erase(value.Digits.find_last_not_of('0') + 1);
    return value;
}

/// Base64 of bytes that come in pieces: three bytes at a time, what is left waiting.
class TBase64Pieces {
public:
    // Three bytes make four characters without padding, so the encoded groups can simply follow
    // each other. Pieces of 4 and 5 bytes are encoded as 3 bytes, with one left, and then as 6.
    QByteArray Take(QByteArrayView piece) {
        QByteArray bytes = FLeft + piece.toByteArray();
        const qsizetype whole = bytes.size() - bytes.size() % 3;
        FLeft = bytes.mid(whole);
        bytes.truncate(whole);
        return bytes.toBase64();
    }
    // Only here can padding arise, for the one or two bytes left, so this must be the last call.
    QByteArray Finish() { return FLeft.toBase64(); }

private:
    QByteArray FLeft;
};

} // namespace

namespace exportformat {

// An empty result means that a reader using doubles would get another value, and the caller then
// writes a string. "0.5" comes back as it is; "0.1" does not, as no double equals it.
QByteArray exactJsonNumber(const QString& decimal) {
    // JSON allows no leading plus, no extra leading zeros and no bare point, so "007" and ".5" are
    // turned down here.
    static const QRegularExpression JsonNumber(
        QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    const QString text = decimal.trimmed();
    if (!JsonNumber.match(text).hasMatch())
        return {};
    const QByteArray digits = text.toLatin1();
    double value = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A decimal beyond the range of a double, such as "1e999", ends here.
    if (parsed.ec != std::errc() || !std::isfinite(value))
        return {};
    // Every double has a finite decimal expansion of at most 767 significant digits: the
    // decimal is exact where that expansion is its value.
    char expansion[800];
    // One digit before the point and 766 after it make the 767; with sign, point, exponent and
    // terminator they fit in the buffer.
    std::snprintf(expansion, sizeof expansion, "%.766e", value);
    if (!(decimalValue(expansion) == decimalValue(digits.toStdString())))
        return {};
    return digits;
}

} // namespace exportformat

void TJsonWriter::Begin(const QList<TExportColumn>& columns) {
    FColumns = columns;
    FKeys.clear();
    QStringList names;
    for (const TExportColumn& column : columns) {
        QString name = column.Name;
        // Keys of one object must differ for readers to keep them all: three columns named id
        // become id, id_2 and id_3. Each candidate is checked against the names already given out.
        for (int repeat = 2; names.contains(name); ++repeat)
            name = column.Name + QLatin1Char('_') + QString::number(repeat);
        names << name;
    }
    for (const QString& name : names)
        FKeys << name.toUtf8();
    FRows = 0;
    Write(QByteArrayView("["));
}

void TJsonWriter::WriteRow(TRowSource& source) {
    // The comma goes before each row but the first, because the source does not say ahead of time
    // which row is the last.
    Write(QByteArrayView(FRows++ == 0 ? "\n{" : ",\n{"));
    for (int i = 0; i < FColumns.size(); ++i) {
        if (i > 0)
            Write(',');
        WriteString(FKeys.at(i));
        Write(':');
        const TFieldType type = FColumns.at(i).Type;
        if (type == TFieldType::ftMemo)
            WriteLongText(source, i);
        else if (type == TFieldType::ftBlob)
            WriteLongBytes(source, i);
        else
            WriteValue(source.Value(i), type);
    }
    Write('}');
}

void TJsonWriter::End() {
    Write(QByteArrayView("\n]\n"));
}

void TJsonWriter::WriteString(QByteArrayView utf8) {
    Write('"');
    WriteEscaped(utf8);
    Write('"');
}

void TJsonWriter::WriteEscaped(QByteArrayView utf8) {
    // `start` is the first byte not yet written; plain runs go out whole when a character to
    // escape ends them. Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences intact.
    qsizetype start = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8.at(i));
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        Write(utf8.sliced(start, i - start));
        start = i + 1;
        switch (c) {
        case '"':
            Write(QByteArrayView("\\\""));
            break;
        case '\\':
            Write(QByteArrayView("\\\\"));
            break;
        case '\n':
            Write(QByteArrayView("\\n"));
            break;
        case '\r':
            Write(QByteArrayView("\\r"));
            break;
        case '\t':
            Write(QByteArrayView("\\t"));
            break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            Write(QByteArrayView(escaped, 6));
        }
        }
    }
    Write(utf8.sliced(start));
}

void TJsonWriter::WriteValue(const QVariant& value, TFieldType type) {
    if (value.isNull()) {
        Write(QByteArrayView("null"));
        return;
    }
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
    case TFieldType::ftInteger:
        Write(QByteArray::number(value.toLongLong()));
        return;
    case TFieldType::ftLargeint: {
        const qint64 number = value.toLongLong();
        const QByteArray digits = QByteArray::number(number);
        // 2^53 itself is left out, because 2^53 + 1 rounds to the same double and a reader could
        // not tell them apart.
        if (number > -ExactIntegers && number < ExactIntegers)
            Write(digits);
        else
            WriteString(digits);
        return;
    }
    case TFieldType::ftFloat: {
        const double number = value.toDouble();
        const QByteArray digits = exportformat::plainText(value, type).toUtf8();
        // JSON has no number for NaN or the infinities, so they go out as strings.
        if (std::isfinite(number))
            Write(digits);
        else
            WriteString(std::isnan(number) ? QByteArrayView("NaN")
                        : number > 0       ? QByteArrayView("Infinity")
                                           : QByteArrayView("-Infinity"));
        return;
    }
    case TFieldType::ftBCD: {
        const QByteArray exact = exportformat::exactJsonNumber(value.toString());
        if (!exact.isEmpty())
            Write(exact);
        else
            WriteString(value.toString().trimmed().toUtf8());
        return;
    }
    case TFieldType::ftBoolean:
        Write(value.toBool() ? QByteArrayView("true") : QByteArrayView("false"));
        return;
    case TFieldType::ftBytes:
        WriteString(value.toByteArray().toBase64());
        return;
    default:
        WriteString(exportformat::plainText(value, type).toUtf8());
    }
}

// The mender carries a character split between two pieces over to the next one, so escaping sees
// whole text.
void TJsonWriter::WriteLongText(TRowSource& source, int column) {
    TUtf8Mender mender;
    bool started = false;
    const auto start = [&] {
        if (!started)
            Write('"');
        started = true;
    };
    const bool present = source.ReadPieces(column, [&](QByteArrayView piece) {
        start();
        WriteEscaped(mender.Take(piece));
    });
    if (!present) {
        Write(QByteArrayView("null"));
        return;
    }
    // Text that is empty but not NULL may bring no piece; the opening quote is then written here
    // and the value becomes "".
    start();
    WriteEscaped(mender.Finish());
    Write('"');
}

void TJsonWriter::WriteLongBytes(TRowSource& source, int column) {
    TBase64Pieces base64;
    bool started = false;
    // The opening quote waits for the first piece, since only the result of ReadPieces tells
    // whether the value is NULL, which is written without quotes.
    const bool present = source.ReadPieces(column, [&](QByteArrayView piece) {
        if (!started)
            Write('"');
        started = true;
        Write(base64.Take(piece));
    });
    if (!present) {
        Write(QByteArrayView("null"));
        return;
    }
    if (!started)
        Write('"');
    // The last one or two bytes and their padding must come before the closing quote.
    Write(base64.Finish());
    Write('"');
}
