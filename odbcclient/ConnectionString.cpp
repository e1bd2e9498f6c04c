/*
 * Joins the parts of a connection into one string of KEY=value pieces, each closed by a semicolon.
 * Keyword values and attribute lines go through the same quoting, so a semicolon inside a value
 * cannot start a new piece.
 */
#include "ConnectionString.h"

namespace odbc {

// Takes the raw value: `a;b}` becomes `{a;b}}}`, and a value that comes already braced is braced
// once more, `{x}` giving `{{x}}}`.
QString quoteConnectionValue(const QString& value) {
    const bool needsBraces = value.contains(QLatin1Char(';')) ||
                             value.startsWith(QLatin1Char('{')) || value.contains(QLatin1Char('}'));
    if (!needsBraces)
        return value;
    QString braced = value;
    braced.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

namespace {

void appendKeyword(QString& text, const char* keyword, const QString& value) {
    if (value.isEmpty())
        return;
    text +=
        QLatin1String(keyword) + QLatin1Char('=') + quoteConnectionValue(value) + QLatin1Char(';');
}

QString attributeElement(const QString& line) {
    // The first equals sign ends the key and later ones belong to the value: `A=B=C;D` becomes
    // `A={B=C;D}`. A line without one is passed on unquoted.
    const auto equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return line;
    return line.left(equals + 1) + quoteConnectionValue(line.mid(equals + 1));
}

} // namespace

QString buildConnectionString(const ConnectionParts& parts) {
    QString text;
    appendKeyword(text, "DSN", parts.DataSource);
    appendKeyword(text, "UID", parts.UserName);
    // Always "PWD" in capitals: the driver manager's trace masks only that spelling.
    appendKeyword(text, "PWD", parts.Password);
    appendKeyword(text, "DRIVER", parts.Driver);
    for (const auto& line : parts.Attributes)
        text += attributeElement(line) + QLatin1Char(';');
    return text;
}

} // namespace odbc
