// Typed SQL as the SQL window reads it: the statements of a text, the one a cursor stands in, and
// the UPDATE or DELETE statements that change every row of a table.
#include "SQLStatements.h"

#include <QtTest>

namespace {

// Cuts each range out of the text, in order, so that rows can list statements as strings instead
// of offsets. sliced needs every range to lie inside the text.
QStringList texts(QStringView text, const QList<TTextRange>& ranges) {
    QStringList found;
    for (const TTextRange& range : ranges)
        found << text.sliced(range.Start, range.Length()).toString();
    return found;
}

} // namespace

class TestSqlText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statements_data();
    void statements();
    void statementAtCursor_data();
    void statementAtCursor();
    void wholeTableChanges_data();
    void wholeTableChanges();
};

void TestSqlText::statements_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("one, blanks around it") << "  SELECT 1  \r\n" << QStringList{"SELECT 1"};
    QTest::newRow("semicolons") << "SELECT 1; SELECT 2;SELECT 3;"
                                << QStringList{"SELECT 1", "SELECT 2", "SELECT 3"};
    QTest::newRow("a blank line") << "SELECT 1\r\nFROM t\r\n\r\nSELECT 2"
                                  << QStringList{"SELECT 1\r\nFROM t", "SELECT 2"};
    // Blanks and a tab between two line breaks still make a blank line, so the text splits without
    // a semicolon.
    QTest::newRow("a line of blanks, LF only")
        << "SELECT 1\n \t \nSELECT 2" << QStringList{"SELECT 1", "SELECT 2"};
    QTest::newRow("line breaks alone separate nothing")
        << "SELECT 1\r\nFROM t\r\nWHERE a = 1" << QStringList{"SELECT 1\r\nFROM t\r\nWHERE a = 1"};
    QTest::newRow("semicolon in a string")
        << "SELECT 'a;b'; SELECT 2" << QStringList{"SELECT 'a;b'", "SELECT 2"};
    QTest::newRow("semicolon in a quoted name")
        << "SELECT \"a;b\" FROM t; SELECT 2" << QStringList{"SELECT \"a;b\" FROM t", "SELECT 2"};
    // Block comments nest: the first closing mark ends only the inner one, so the semicolon after
    // "five" is still inside. Without nesting the text would be split there.
    QTest::newRow("semicolon in comments")
        << "SELECT 1 -- one; two\r\n/* three; /* four; */ five; */ FROM t; SELECT 2"
        << QStringList{"SELECT 1 -- one; two\r\n/* three; /* four; */ five; */ FROM t", "SELECT 2"};
    // Blank lines separate only outside strings and comments: the two inside are passed over, and
    // the one after "FROM t" splits.
    QTest::newRow("blank line in a string and a comment")
        << "SELECT 'a\r\n\r\nb' /*\r\n\r\n*/ FROM t\r\n\r\nSELECT 2"
        << QStringList{"SELECT 'a\r\n\r\nb' /*\r\n\r\n*/ FROM t", "SELECT 2"};
    // C++ halves the backslashes, so the SQL holds E'\';' where the escaped quote does not end the
    // string and the semicolon is text. Between the two $f$ tags neither the semicolon nor the
    // blank line separates.
    QTest::newRow("escape and dollar-quoted strings")
        << "SELECT E'\\';', $f$ a; \n\n b $f$; SELECT 2"
        << QStringList{"SELECT E'\\';', $f$ a; \n\n b $f$", "SELECT 2"};
    QTest::newRow("a comment before a statement belongs to it")
        << "SELECT 1;\r\n-- the second\r\nSELECT 2"
        << QStringList{"SELECT 1", "-- the second\r\nSELECT 2"};
    // The comments and bare semicolons after the first statement leave pieces without any SQL, and
    // these give no range.
    QTest::newRow("comments alone are no statement")
        << "SELECT 1; -- done\r\n\r\n/* nothing */ ;;" << QStringList{"SELECT 1"};
    QTest::newRow("unterminated string runs to the end")
        << "SELECT 'a; SELECT 2" << QStringList{"SELECT 'a; SELECT 2"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestSqlText::statements() {
    QFETCH(QString, text);
    QFETCH(QStringList, statements);
    QCOMPARE(texts(text, sqlStatements(text)), statements);
}

void TestSqlText::statementAtCursor_data() {
    // "|" stands for the cursor.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("statement");
    QTest::newRow("in the first") << "SEL|ECT 1;\r\nSELECT 2;\r\nSELECT 3"
                                  << "SELECT 1";
    QTest::newRow("in the second") << "SELECT 1;\r\nSELECT |2;\r\nSELECT 3"
                                   << "SELECT 2";
    QTest::newRow("in the last") << "SELECT 1;\r\nSELECT 2;\r\nSELECT 3|"
                                 << "SELECT 3";
    QTest::newRow("at the start") << "|SELECT 1; SELECT 2"
                                  << "SELECT 1";
    QTest::newRow("just before the semicolon") << "SELECT 1|; SELECT 2"
                                               << "SELECT 1";
    // The first statement covers offsets 0 to 7 and its semicolon is at 8, so the cursor at 9 is
    // outside both statements. It goes with the one just ended, although another follows on the
    // line.
    QTest::newRow("just after the semicolon") << "SELECT 1;| SELECT 2"
                                              << "SELECT 1";
    QTest::newRow("after the semicolon at the line's end") << "SELECT 1; |\r\nSELECT 2"
                                                           << "SELECT 1";
    // The cursor's line holds the next statement, so that one is chosen even from the indentation
    // before its start.
    QTest::newRow("indented before the next") << "SELECT 1;\r\n  |  SELECT 2"
                                              << "SELECT 2";
    // On a blank line between two statements the cursor goes with the one before. In the next row
    // none comes before, so the one after is taken.
    QTest::newRow("on a blank line between") << "SELECT 1\r\n\r\n|\r\n\r\nSELECT 2"
                                             << "SELECT 1";
    QTest::newRow("on a blank line before the first") << "\r\n|\r\nSELECT 1"
                                                      << "SELECT 1";
    QTest::newRow("in a string holding a semicolon") << "SELECT 'a;|b';\r\nSELECT 2"
                                                     << "SELECT 'a;b'";
    QTest::newRow("in a comment inside a statement") << "SELECT 1 /* a; |b */ FROM t;\r\nSELECT 2"
                                                     << "SELECT 1 /* a; b */ FROM t";
    QTest::newRow("in the comment before a statement") << "SELECT 1;\r\n-- the |second\r\nSELECT 2"
                                                       << "-- the second\r\nSELECT 2";
    QTest::newRow("blank-line separation") << "SELECT 1\r\nFROM t\r\n\r\nSELECT 2\r\nFR|OM u"
                                           << "SELECT 2\r\nFROM u";
    QTest::newRow("after the last statement") << "SELECT 1;\r\nSELECT 2;\r\n\r\n|"
                                              << "SELECT 2";
    // With no statement the range must be empty yet start inside the text, since the test slices
    // with it unconditionally.
    QTest::newRow("no statement") << "-- nothing |here"
                                  << "";
}

void TestSqlText::statementAtCursor() {
    QFETCH(QString, text);
    QFETCH(QString, statement);
    // Once the mark is removed, its index is the cursor's: "SEL|ECT 1" gives 3. Every row needs a
    // mark, because without one indexOf gives -1 and the removal would take a character off the
    // end.
    const qsizetype cursor = text.indexOf(u'|');
    text.remove(cursor, 1);
    const TTextRange range = statementAt(text, cursor);
    QCOMPARE(text.sliced(range.Start, range.Length()), statement);
}

void TestSqlText::wholeTableChanges_data() {
    QTest::addColumn<QString>("statement");
    // Empty where the statement is no change of every row.
    QTest::addColumn<QString>("table");
    QTest::newRow("DELETE FROM") << "DELETE FROM items"
                                 << "items";
    // Keywords match in any case and FROM may be left out, while the name comes back spelled as
    // typed.
    QTest::newRow("DELETE without FROM") << "delete Items"
                                         << "Items";
    QTest::newRow("UPDATE") << "UPDATE items SET name = 'x'"
                            << "items";
    // OR REPLACE here and ONLY in the next row must be stepped over, or they would be taken for
    // the table's name.
    QTest::newRow("UPDATE OR REPLACE") << "UPDATE OR REPLACE items SET name = 'x'"
                                       << "items";
    QTest::newRow("ONLY") << "DELETE FROM ONLY items"
                          << "items";
    // Quotes and brackets stay in the result, and a blank inside them does not end the name.
    QTest::newRow("quoted name") << "DELETE FROM \"Order Details\""
                                 << "\"Order Details\"";
    QTest::newRow("bracketed name") << "DELETE FROM [Order Details]"
                                    << "[Order Details]";
    QTest::newRow("qualified name") << "UPDATE main.\"items\" SET name = 'x'"
                                    << "main.\"items\"";
    QTest::newRow("comments before") << "-- clean up\r\n/* all */ DELETE FROM items"
                                     << "items";
    QTest::newRow("WHERE") << "DELETE FROM items WHERE id = 1"
                           << "";
    QTest::newRow("where in any case") << "update items set name = 'x' Where id = 1"
                                       << "";
    // WHERE counts only as a bare word of its own. In a string, a comment or quotes, or as the
    // tail of "nowhere", it limits no rows, so the table is still reported.
    QTest::newRow("WHERE in a string") << "UPDATE items SET name = 'WHERE id = 1'"
                                       << "items";
    QTest::newRow("WHERE in a line comment") << "DELETE FROM items -- WHERE id = 1"
                                             << "items";
    QTest::newRow("WHERE in a block comment") << "DELETE FROM items /* WHERE id = 1 */"
                                              << "items";
    QTest::newRow("WHERE as a quoted name") << "UPDATE items SET \"where\" = 1"
                                            << "items";
    QTest::newRow("WHERE inside a word") << "UPDATE items SET nowhere = 1"
                                         << "items";
    QTest::newRow("SELECT") << "SELECT * FROM items"
                            << "";
    // The statement begins with SELECT, and a DELETE further on does not turn it into a change.
    QTest::newRow("a DELETE later in the text") << "SELECT 1 DELETE FROM items"
                                                << "";
    QTest::newRow("DELETE alone") << "DELETE"
                                  << "";
}

void TestSqlText::wholeTableChanges() {
    QFETCH(QString, statement);
    QFETCH(QString, table);
    QCOMPARE(tableChangedWhole(statement), table);
}

// This main makes no application object, as the functions tested work on plain strings. The moc
// output is included after it because the Q_OBJECT class is defined in this source file, not in a
// header.
QTEST_APPLESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
