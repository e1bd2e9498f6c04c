/*
 * Decides whether a name can go into SQL as it stands or needs double quotes. One function treats
 * its input as exactly one identifier, the other leaves anything that looks like an expression
 * alone.
 */
#include "NameQuoting.h"

#include "AnsiText.h"

namespace odbc {

namespace {

// Judges the encoded bytes, not the characters; an empty name is not plain and so ends up as a
// pair of quotes.
bool isPlainName(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return false;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c > 127;
        if (!letter && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return true;
}

bool isWhollyQuoted(const QString& name) {
    if (name.size() < 2 || !name.startsWith(QLatin1Char('"')) || !name.endsWith(QLatin1Char('"')))
        return false;
    // Inside, every quote must be doubled, or the quotes would end early.
    const QString inner = name.mid(1, name.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner.at(i) != QLatin1Char('"'))
            continue;
        if (i + 1 >= inner.size() || inner.at(i + 1) != QLatin1Char('"'))
            return false;
        // Steps over the second quote of the pair, so that it is not taken for the start of
        // another.
        ++i;
    }
    return true;
}

} // namespace

QString QuoteIdentifier(const QString& name) {
    if (isWhollyQuoted(name) || isPlainName(toAnsi(name)))
        return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString QuoteTypedName(const QString& name) {
    const QString upper = name.toUpper();
    // This test comes before the one for blanks, since an alias such as price AS p contains blanks
    // and would be quoted as a single name.
    if (upper.contains(QLatin1String(" AS ")) || upper.contains(QLatin1String("{FN ")) ||
        name.contains(QLatin1Char('"')))
        return name;
    if (name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char('$')))
        return QLatin1Char('"') + name + QLatin1Char('"');
    return name;
}

} // namespace odbc
