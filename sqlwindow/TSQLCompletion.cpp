/*
 * Works out which table and column names to offer for the word being typed, and how a chosen name
 * must be written into the statement. Each request rebuilds FListed, where WrittenEntry then looks
 * up the chosen entry, so an entry is resolved against the latest list only. SetTables drops all
 * columns gathered so far, so SetColumns for a new connection must come after it.
 */
#include "TSQLCompletion.h"

#include <Qsci/qscilexer.h>

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool startsWith(const QString& name, const QString& typed) {
    return name.startsWith(typed, Qt::CaseInsensitive);
}

} // namespace

TSQLCompletion::TSQLCompletion(QsciLexer* lexer) : QsciAbstractAPIs(lexer) {
    // A name that reads as a keyword (user, order, select) must be quoted.
    const QString keywords = QString::fromLatin1(lexer->keywords(1));
    for (const QString& keyword : keywords.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        FKeywords.insert(keyword.toLower());
}

void TSQLCompletion::SetTables(const QStringList& tables, const TNameQuoting& quoting) {
    FTables = tables;
    FQuoting = quoting;
    FColumns.clear();
}

void TSQLCompletion::SetColumns(const QString& table, const QStringList& columns) {
    FColumns.insert(table.toLower(), columns);
}

// With ucUpper, "ORDERS" passes, while "Orders" fails at its "r" and so gets quoted. The keyword
// test comes last and ignores case.
bool TSQLCompletion::IsPlainName(const QString& name) const {
    if (name.isEmpty() || !(isAsciiLetter(name.front()) || name.front() == u'_'))
        return false;
    for (const QChar c : name) {
        if (!(isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
        // Written without quotes, the database would fold the name to the other case.
        if ((FQuoting.UnquotedCase == TUnquotedCase::ucLower && c.isUpper()) ||
            (FQuoting.UnquotedCase == TUnquotedCase::ucUpper && c.isLower()))
            return false;
    }
    return !FKeywords.contains(name.toLower());
}

QString TSQLCompletion::WrittenName(const QString& name) const {
    if (FQuoting.Quote.isEmpty() || IsPlainName(name))
        return name;
    QString inner = name;
    // With the quote character ", the name a"b becomes "a""b".
    inner.replace(FQuoting.Quote, FQuoting.Quote + FQuoting.Quote);
    return FQuoting.Quote + inner + FQuoting.Quote;
}

QString TSQLCompletion::WrittenEntry(const QString& entry) const {
    // An entry that the last list did not hold is taken as the name itself.
    return WrittenName(FListed.value(entry, entry));
}

void TSQLCompletion::updateAutoCompletionList(const QStringList& context, QStringList& list) {
    FListed.clear();
    if (context.isEmpty())
        return;
    const QString& typed = context.last();
    auto offer = [&](const QStringList& names) {
        for (const QString& name : names) {
            // Matching uses the real name, with its ordinary blanks; only the entry shown gets the
            // no-break ones. A column found in several tables is listed once.
            const QString entry = QString(name).replace(u' ', QChar::Nbsp);
            if (startsWith(name, typed) && !FListed.contains(entry)) {
                FListed.insert(entry, name);
                list.append(entry);
            }
        }
    };
    // The word before a dot names the table whose columns come after it.
    if (context.size() >= 2) {
        // For "s.orders." the context ends in "orders" and an empty word, so the columns of
        // "orders" are offered and "s" is ignored. A table without stored columns offers nothing.
        offer(FColumns.value(context.at(context.size() - 2).toLower()));
        return;
    }
    offer(FTables);
    for (const QStringList& columns : std::as_const(FColumns))
        offer(columns);
}

QStringList TSQLCompletion::callTips(const QStringList& context, int commas,
                                     QsciScintilla::CallTipsStyle style, QList<int>& shifts) {
    Q_UNUSED(context);
    Q_UNUSED(commas);
    Q_UNUSED(style);
    Q_UNUSED(shifts);
    return {};
}
