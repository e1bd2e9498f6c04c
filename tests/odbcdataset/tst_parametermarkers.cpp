// Named parameter markers in typed SQL: what the driver is sent, and which names it gets.
#include "EODBC.h"
#include "ParameterMarkers.h"

#include <QtTest>

namespace {

// Compared verbatim with the exception's text, so rewording the parser's message breaks the rows
// that expect a failure.
const QString InvalidToken = QStringLiteral("Invalid parameter token in SQL statement.");

} // namespace

// Calls the parser directly on strings, with no connection or driver; `scan` runs once for each
// row of `scan_data`, and the size test builds its own input.
class TestParameterMarkers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scan_data();
    void scan();
    void tenMegabyteStatement();
};

void TestParameterMarkers::scan_data() {
    QTest::addColumn<QString>("sql");
    // Empty when the scan fails.
    QTest::addColumn<QString>("sent");
    // One name per marker, in the order of the question marks, so that a name's index tells which
    // `?` it belongs to.
    QTest::addColumn<QStringList>("names");

    QTest::newRow("no markers") << "SELECT * FROM T"
                                << "SELECT * FROM T" << QStringList{};
    QTest::newRow("one marker") << "SELECT * FROM T WHERE ID = :id"
                                << "SELECT * FROM T WHERE ID = ?" << QStringList{"id"};
    QTest::newRow("digits, letters, _ and @")
        << "VALUES (:1, :a_B@2, :@x)"
        << "VALUES (?, ?, ?)" << QStringList{"1", "a_B@2", "@x"};
    QTest::newRow("name ends at any other character")
        << "a=:x-1 AND b=:y.z AND c=:z)"
        << "a=?-1 AND b=?.z AND c=?)" << QStringList{"x", "y", "z"};
    // Names are neither merged nor case-folded: three markers must give three entries, or later
    // values would shift to the wrong `?`.
    QTest::newRow("repeated names, each a marker")
        << "WHERE a = :id OR b = :ID OR c = :id"
        << "WHERE a = ? OR b = ? OR c = ?" << QStringList{"id", "ID", "id"};
    // Without the protection, `12:30` would yield a marker named `30`.
    QTest::newRow("colon inside a literal") << "WHERE t = '12:30' AND u = :u"
                                            << "WHERE t = '12:30' AND u = ?" << QStringList{"u"};
    QTest::newRow("doubled quote keeps the literal whole")
        << "WHERE w = 'It''s :x' AND v = :v"
        << "WHERE w = 'It''s :x' AND v = ?" << QStringList{"v"};
    QTest::newRow("empty literal next to a marker") << "'':a''"
                                                    << "''?''" << QStringList{"a"};
    QTest::newRow("marker right after a literal") << "'a':b'c'"
                                                  << "'a'?'c'" << QStringList{"b"};
    // Five quotes leave a literal open, three more close it.
    QTest::newRow("long runs of quotes") << "''''':x''':y"
                                         << "''''':x'''?" << QStringList{"y"};
    // An open literal is no error: the rest of the text is copied unchanged and gives no names.
    QTest::newRow("unterminated literal hides the rest") << "WHERE a = 'open :x"
                                                         << "WHERE a = 'open :x" << QStringList{};
    QTest::newRow("brackets give no protection") << "SELECT [a:b] FROM t"
                                                 << "SELECT [a?] FROM t" << QStringList{"b"};
    QTest::newRow("comments protect") << "SELECT 1 -- at :noon\n/* :c */"
                                      << "SELECT 1 -- at :noon\n/* :c */" << QStringList{};
    // If the apostrophe opened a literal, it would hide `:p` and close at the quote before `x:y`,
    // turning `:y` into a marker.
    QTest::newRow("apostrophe in a line comment")
        << "-- it's the fix\nUPDATE t SET q = :p, n = 'x:y'"
        << "-- it's the fix\nUPDATE t SET q = ?, n = 'x:y'" << QStringList{"p"};
    QTest::newRow("line comment at the end") << "SELECT :a -- :b"
                                             << "SELECT ? -- :b" << QStringList{"a"};
    QTest::newRow("block comment with colon and apostrophe")
        << "SELECT /* it's\n12:30 */ :a, 'b:c'"
        << "SELECT /* it's\n12:30 */ ?, 'b:c'" << QStringList{"a"};
    // Comments nest by depth: the first closing mark goes from 2 to 1, so `:x` is still hidden;
    // the second reaches 0 and frees `:y`.
    QTest::newRow("nested block comment hides its marker")
        << "SELECT /* a /* b */ :x */ :y"
        << "SELECT /* a /* b */ :x */ ?" << QStringList{"y"};
    QTest::newRow("quotes inside a nested comment do not hide its closing marks")
        << "SELECT /* a /* \"*/\" */ :x */ 1"
        << "SELECT /* a /* \"*/\" */ ? */ 1" << QStringList{"x"};
    QTest::newRow("unterminated nested comment hides the rest")
        << "SELECT /* /* */ :a"
        << "SELECT /* /* */ :a" << QStringList{};
    QTest::newRow("unterminated block comment hides the rest")
        << "SELECT :a /*/ :b 'c"
        << "SELECT ? /*/ :b 'c" << QStringList{"a"};
    QTest::newRow("double quotes protect") << "SELECT \"a:b\" FROM t"
                                           << "SELECT \"a:b\" FROM t" << QStringList{};
    QTest::newRow("double-quoted identifier")
        << "SELECT \"a\"\":b\" FROM t WHERE c = :c"
        << "SELECT \"a\"\":b\" FROM t WHERE c = ?" << QStringList{"c"};
    // In an escape string a backslash protects the next character: `\'` does not close the first
    // literal, while in `\\` the second backslash is used up and the quote after it closes.
    QTest::newRow("escape string") << "SELECT E'\\':x', e'\\\\', :y"
                                   << "SELECT E'\\':x', e'\\\\', ?" << QStringList{"y"};
    // Here the E belongs to a longer word or number, so the backslash is ordinary and the next
    // quote closes. Read as escape strings, the quotes would pair differently and hide `:z`.
    QTest::newRow("E at the end of a name is no escape string")
        << "SELECT nameE'x:y\\', 1E'\\', :z"
        << "SELECT nameE'x:y\\', 1E'\\', ?" << QStringList{"z"};
    // After a closing quote, E starts an escape string that hides `:b`. After a colon it is part
    // of the name `cE`, so `'\'` is a whole plain literal and `:d` is a marker.
    QTest::newRow("E after a closing quote or a marker")
        << "SELECT 'a'E'\\':b', :cE'\\':d'"
        << "SELECT 'a'E'\\':b', ?'\\'?'" << QStringList{"cE", "d"};
    QTest::newRow("dollar quotes") << "SELECT $$it's:x$$, :p"
                                   << "SELECT $$it's:x$$, ?" << QStringList{"p"};
    // Only the same tag closes the quote, so the inner `$$` pair is plain content. After the
    // marker `:c`, whose name ends at `$`, `$$` opens a new quote and hides `:d`.
    QTest::newRow("tagged dollar quotes with $$ inside")
        << "DO $f_1$ BEGIN $$ :a $$; 'b' END $f_1$; SELECT :c$$:d$$"
        << "DO $f_1$ BEGIN $$ :a $$; 'b' END $f_1$; SELECT ?$$:d$$" << QStringList{"c"};
    QTest::newRow("unterminated dollar quote hides the rest")
        << "SELECT $a$ :b $b$ :c"
        << "SELECT $a$ :b $b$ :c" << QStringList{};
    // A dollar quote opens neither inside an identifier, as in `a$$b`, nor with a tag that starts
    // with a digit, nor at a lone `$`; all four markers stay visible.
    QTest::newRow("positional parameters and $ in names open nothing")
        << "SELECT $1:p, a$$b:q, $1a$ :r, $ :s"
        << "SELECT $1?, a$$b?, $1a$ ?, $ ?" << QStringList{"p", "q", "r", "s"};
    QTest::newRow("comment marks inside a literal") << "SELECT '-- /*', :a"
                                                    << "SELECT '-- /*', ?" << QStringList{"a"};
    QTest::newRow("comment mark inside an identifier") << "SELECT \"/*\" AS :a"
                                                       << "SELECT \"/*\" AS ?" << QStringList{"a"};
    QTest::newRow("quotes inside an escape string") << "SELECT E'\"$$--', :a"
                                                    << "SELECT E'\"$$--', ?" << QStringList{"a"};
    // A typed `?` adds no name, so the text can hold more question marks than there are names:
    // here two against one.
    QTest::newRow("typed question mark stays") << "WHERE a = ? AND b = :b"
                                               << "WHERE a = ? AND b = ?" << QStringList{"b"};
    // The failure comes from the final `:ü`, which has no valid first character; `:näme` alone
    // would pass as the marker `n`, as the next row shows.
    QTest::newRow("non-ASCII letters end a name")
        << QStringLiteral("WHERE n = :näme AND 'ü:x' = :ü") << "" << QStringList{};
    QTest::newRow("non-ASCII after a name")
        << QStringLiteral("WHERE n = :nä") << QStringLiteral("WHERE n = ?ä") << QStringList{"n"};
    QTest::newRow("colon at the end") << "SELECT * FROM T WHERE ID = :"
                                      << "" << QStringList{};
    QTest::newRow("colon before a blank") << "SELECT : id"
                                          << "" << QStringList{};
    // A PostgreSQL cast outside quotes and comments is rejected, because the first colon is
    // followed by another colon instead of a name.
    QTest::newRow("double colon") << "SELECT x::int FROM t"
                                  << "" << QStringList{};
    QTest::newRow("colon after a closed literal fails") << "'a:b' :"
                                                        << "" << QStringList{};
    QTest::newRow("double colon in a comment") << "SELECT 1 -- x::int"
                                               << "SELECT 1 -- x::int" << QStringList{};
    // Both columns are empty, yet this is no failure: `scan` expects an exception only when `sql`
    // has text.
    QTest::newRow("empty text") << ""
                                << "" << QStringList{};
}

void TestParameterMarkers::scan() {
    QFETCH(QString, sql);
    QFETCH(QString, sent);
    QFETCH(QStringList, names);
    if (sent.isEmpty() && !sql.isEmpty()) {
        try {
            odbc::parseParameterMarkers(sql);
            // Reached only if the parser did not throw; the macro records the failure and leaves
            // the test function.
            QFAIL("an invalid marker was let through");
        } catch (const EODBCPack& error) {
            QCOMPARE(QString::fromUtf8(error.what()), InvalidToken);
        }
        // Without this return the rejected text would be parsed again below, outside the `try`.
        return;
    }
    const odbc::ParsedStatement parsed = odbc::parseParameterMarkers(sql);
    QCOMPARE(parsed.Text, sent);
    QCOMPARE(parsed.Names, names);
}

void TestParameterMarkers::tenMegabyteStatement() {
    // Every kind of quote and comment, with colons inside and markers between, over and over:
    // scanned whole.
    const QString piece = QStringLiteral("'12:30', 'It''s', :p1, \"q:r\", E'\\':', $t$:$$:$t$, "
                                         "/* it's */ -- a:b\n:p2, ");
    // Rounding down and adding one always passes the limit: a piece has 73 characters, so 143641
    // repeats give 10485793, just over 10485760.
    const qsizetype repeats = 10 * 1024 * 1024 / piece.size() + 1;
    QString sql = QStringLiteral("SELECT ");
    // The extra 16 covers the 7 characters of the prefix and the 4 of the ending, so appending
    // need not reallocate.
    sql.reserve(repeats * piece.size() + 16);
    for (qsizetype i = 0; i < repeats; ++i)
        sql += piece;
    // Ends the text inside an open literal, so the scan must also copy an unfinished tail.
    sql += QStringLiteral("'end");
    QVERIFY(sql.size() > 10 * 1024 * 1024);

    const odbc::ParsedStatement parsed = odbc::parseParameterMarkers(sql);
    // Each piece holds exactly two real markers; a colon leaking from a quote or comment would
    // raise the count or fail the scan.
    QCOMPARE(parsed.Names.size(), 2 * repeats);
    QCOMPARE(parsed.Names.first(), QStringLiteral("p1"));
    QCOMPARE(parsed.Names.at(1), QStringLiteral("p2"));
    QCOMPARE(parsed.Names.last(), QStringLiteral("p2"));
    // Each marker is two characters shorter than before, and the rest is copied as it was.
    QCOMPARE(parsed.Text.size(), sql.size() - 4 * repeats);
    // Covers the first piece and the opening quote of the second, showing that the line comment
    // ended and scanning resumed normally.
    QVERIFY(parsed.Text.startsWith(QStringLiteral(
        "SELECT '12:30', 'It''s', ?, \"q:r\", E'\\':', $t$:$$:$t$, /* it's */ -- a:b\n?, '")));
    QVERIFY(parsed.Text.endsWith(QStringLiteral(", 'end")));
}

// String scanning needs no application object, so none is created.
QTEST_APPLESS_MAIN(TestParameterMarkers)
#include "tst_parametermarkers.moc"
