#pragma once

#include <Qsci/qsciabstractapis.h>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

/// The case that a driver's database gives a name written without quotes (SQL_IDENTIFIER_CASE).
enum class TUnquotedCase { ucKept, ucUpper, ucLower };

/// How a connection's driver reads the names in a statement.
struct TNameQuoting {
    /// Its quote character (SQL_IDENTIFIER_QUOTE_CHAR); empty where it quotes no names.
    QString Quote;
    TUnquotedCase UnquotedCase = TUnquotedCase::ucKept;
};

/// The names that the SQL window offers while one types: the tables of the connection, and the
/// columns of each table opened this session. The list shows each name as it is; the text gets
/// it as the driver must read it (WrittenName).
class TSQLCompletion : public QsciAbstractAPIs {
    Q_OBJECT
public:
    explicit TSQLCompletion(QsciLexer* lexer);

    /// A new connection's tables and how its driver reads names; the columns of the tables of an
    /// earlier one are forgotten.
    void SetTables(const QStringList& tables, const TNameQuoting& quoting);
    /// The columns of a table that was opened (the last opening's, where it opens again).
    void SetColumns(const QString& table, const QStringList& columns);

    /// A name as it goes into the statement: as it is where it is a plain name that the database
    /// reads as that name (ASCII letters, digits and "_", not starting with a digit, no keyword,
    /// in the case the database keeps); otherwise between the driver's quote characters, each one
    /// inside doubled. Unchanged where the driver quotes no names.
    QString WrittenName(const QString& name) const;
    /// WrittenName of the name that an entry of the list shows.
    QString WrittenEntry(const QString& entry) const;

    /// The names that start with the word being typed (in any case): after "table." the
    /// columns of that table, else every table and opened column.
    void updateAutoCompletionList(const QStringList& context, QStringList& list) override;
    QStringList callTips(const QStringList& context, int commas, QsciScintilla::CallTipsStyle style,
                         QList<int>& shifts) override;

private:
    bool IsPlainName(const QString& name) const;

    QStringList FTables;
    /// The names the list shows last, by their entries: the editor cuts an entry at its first
    /// blank, so the list shows each blank of a name as a no-break space.
    QHash<QString, QString> FListed;
    /// By the table's name in lower case.
    QHash<QString, QStringList> FColumns;
    TNameQuoting FQuoting;
    /// The lexer's keywords, in lower case.
    QSet<QString> FKeywords;
};
