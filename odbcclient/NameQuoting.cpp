/*
 * Turns names into text for SQL statements and catalog calls. The three functions share no state
 * and differ in how they treat a name: one delimits it or refuses it, one leaves anything that
 * looks already written as SQL, one escapes pattern characters.
 */
#include "NameQuoting.h"

#include "EODBC.h"

namespace odbc {

namespace {

bool isPlainName(const QString& name) {
    // Tested first because front() needs a non-empty string.
    if (name.isEmpty() || name.front().isDigit())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
              u == u'_'))
            return false;
    }
    return true;
}

} // namespace

QString quoteIdentifier(const QString& name, const QString& quote) {
    if (quote.isEmpty()) {
        if (!isPlainName(name))
            throw EODBCPack(QStringLiteral("The name %1 cannot be written for this driver, which "
                                           "has no quote character for names.")
                                .arg(name)
                                .toStdString());
        return name;
    }
    QString quoted = name;
    // Doubled before the outer quotes go on, which would otherwise be doubled too: a"b becomes
    // "a""b".
    quoted.replace(quote, quote + quote);
    return quote + quoted + quote;
}

QString quoteTypedName(const QString& name) {
    const QString upper = name.toUpper();
    // Tested before the blank below, or "t AS x" would be quoted whole as one name.
    if (upper.contains(QLatin1String(" AS ")) || upper.contains(QLatin1String("{FN ")) ||
        name.contains(QLatin1Char('"')))
        return name;
    if (name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char('$')))
        return QLatin1Char('"') + name + QLatin1Char('"');
    return name;
}

QString catalogPattern(const QString& name, const QString& escape, bool escapeStandsForItself) {
    if (escape.isEmpty())
        return name;
    // One character, as every driver tells it.
    const QChar mark = escape.front();
    QString pattern;
    pattern.reserve(name.size() * 2);
    for (const QChar c : name) {
        // With the escape \, a_b\c becomes a\_b\\c, or a\_b\c when escapeStandsForItself is set.
        if (c == u'_' || c == u'%' || (c == mark && !escapeStandsForItself))
            pattern += mark;
        pattern += c;
    }
    return pattern;
}

} // namespace odbc
