// The viewer of one long value, on real drivers: the value read afresh in pieces, exactly, shown
// as text, hex and picture, and saved as its bytes.
#include "ConnectionDetailsFor.h"
#include "ConnectionProperties.h"
#include "EODBC.h"
#include "EditingDrivers.h"
#include "ErrorOf.h"
#include "LinkedDataSet.h"
#include "OZMDBViewerValueView.h"
#include "OdbcEnvironment.h"
#include "SharedData.h"
#include "THexView.h"
#include "TTextPage.h"
#include "TestOdbcConfig.h"

#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QWindow>
#include <QtTest>

#include <QProgressDialog>
#include <QScopeGuard>

#include <csignal>
#include <optional>

#include <sys/resource.h>

using namespace testsupport;

namespace {

/// A small real picture (PNG, 16 x 16).
const QByteArray Picture = QByteArray::fromHex(
    "89504E470D0A1A0A0000000D4948445200000010000000100802000000909168360000007C4944415478DA8591"
    "810980300C047F1347712447720A47719E187888B1F42A8442BFB9D0FC2B22F6F3766DC7555562D7B359792F66"
    "0D645B9EB2646601B8FB05CC10D09FD49BA6FB74314BC3D4611FCF5E017D9FFAC90F60A6FFFB0390DF948FC86F"
    "CA47E437E523F29BF211F94DF988FCA67C447E533E22BF299F07E013AB503DD8A4D30000000049454E44AE4260"
    "82");
/// Longer than several pieces of the viewer's reading, with two-byte characters.
constexpr int LongRepeats = 700000;
const QString LongUnit = QStringLiteral("Grüße ");

/// What the viewer's Save As writes to `path`.
QByteArray savedBytes(TValueViewDlg& viewer, const QString& path) {
    viewer.SaveTo(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(not written)");
}

/// The longest line the page lays out, in characters.
int longestLine(const QPlainTextEdit& page) {
    int longest = 0;
    for (QTextBlock block = page.document()->begin(); block.isValid(); block = block.next())
        longest = std::max(longest, block.length() - 1);
    return longest;
}

/// What the clipboard holds after `keys` were pressed in `widget`.
QString copiedWith(QWidget* widget, const QList<QKeySequence>& keys) {
    QGuiApplication::clipboard()->clear();
    for (const QKeySequence& key : keys)
        QTest::keySequence(widget, key);
    return QGuiApplication::clipboard()->text();
}

QString pageTitles(const QTabWidget& pages) {
    QStringList titles;
    for (int i = 0; i < pages.count(); ++i)
        titles << pages.tabText(i);
    return titles.join(QLatin1Char(','));
}

} // namespace

class TestValueView : public QObject {
    Q_OBJECT

    TestOdbcConfig FOdbc;
    std::optional<EditingDrivers> FDrivers;

    /// Rows 1 to 3: a long text and a picture; NULLs; text that is no UTF-8 and empty bytes.
    void createTable(const QString& driver) {
        const bool sqlite = EditingDrivers::isSqlite(driver);
        const QString blob = sqlite ? QStringLiteral("blob") : QStringLiteral("bytea");
        const QString picture =
            sqlite ? QStringLiteral("X'%1'").arg(QString::fromLatin1(Picture.toHex()))
                   : QStringLiteral("'\\x%1'").arg(QString::fromLatin1(Picture.toHex()));
        QStringList statements{
            QStringLiteral("DROP TABLE IF EXISTS vv"),
            QStringLiteral("CREATE TABLE vv (id integer PRIMARY KEY, note text, data %1)")
                .arg(blob),
            QStringLiteral("INSERT INTO vv VALUES (1, %1, %2)")
                .arg(sqlite ? QStringLiteral("replace(hex(zeroblob(%1)), '00', '%2')")
                                  .arg(LongRepeats)
                                  .arg(LongUnit)
                            : QStringLiteral("repeat('%1', %2)").arg(LongUnit).arg(LongRepeats),
                     picture),
            QStringLiteral("INSERT INTO vv VALUES (2, NULL, NULL)")};
        if (sqlite)
            statements << QStringLiteral("INSERT INTO vv VALUES (3, CAST(X'43616665E9' AS text), "
                                         "X'')");
        FDrivers->exec(driver, statements);
    }
    /// The test table made anew and opened in `view`.
    void openTable(const QString& driver, LinkedDataSet& view, bool editable) {
        createTable(driver);
        FDrivers->connectTo(driver, view.Db);
        view.openTable(QStringLiteral("vv"), editable);
    }
    /// The database's own hex of a value of row `id`.
    QByteArray storedBytes(const QString& driver, const QString& column, int id) {
        const bool sqlite = EditingDrivers::isSqlite(driver);
        const QString hex = sqlite ? QStringLiteral("hex(%1)").arg(column)
                            : column == QLatin1String("note")
                                ? QStringLiteral("encode(convert_to(note, 'UTF8'), 'hex')")
                                : QStringLiteral("encode(%1, 'hex')").arg(column);
        const QList<QStringList> rows = FDrivers->query(
            driver, QStringLiteral("SELECT %1 FROM vv WHERE id = %2").arg(hex).arg(id));
        return QByteArray::fromHex(rows.value(0).value(0).toLatin1());
    }
    /// Every row of the test table as the database holds it: its id, the hex of its note and
    /// of its data, NULL as "NULL".
    QStringList wholeTable(const QString& driver) {
        const bool sqlite = EditingDrivers::isSqlite(driver);
        const QString note = sqlite ? QStringLiteral("hex(note)")
                                    : QStringLiteral("encode(convert_to(note, 'UTF8'), 'hex')");
        const QString data =
            sqlite ? QStringLiteral("hex(data)") : QStringLiteral("encode(data, 'hex')");
        QStringList rows;
        for (const QStringList& row : FDrivers->query(
                 driver, QStringLiteral("SELECT id, CASE WHEN note IS NULL THEN 'NULL' ELSE %1 "
                                        "END, CASE WHEN data IS NULL THEN 'NULL' ELSE %2 END "
                                        "FROM vv ORDER BY id")
                             .arg(note, data)))
            rows << row.join(QLatin1Char(' ')).toLower();
        return rows;
    }
    static void goTo(LinkedDataSet& view, int id) {
        view.DataSet.First();
        while (view.DataSet.Fields(0)->Value().toInt() != id && !view.DataSet.Eof())
            view.DataSet.Next();
        QCOMPARE(view.DataSet.Fields(0)->Value().toInt(), id);
    }
    static QByteArray readWhole(TDataSet& dataSet, int field, TDataSet::TValueRead* read) {
        QByteArray bytes;
        *read = dataSet.ReadValue(field, [&](QByteArrayView piece, qint64) {
            bytes += piece;
            return true;
        });
        return bytes;
    }

private Q_SLOTS:
    void initTestCase() { FDrivers.emplace(FOdbc, QStringLiteral("ValueView")); }
    void cleanupTestCase() { odbc::Environment::Release(); }

    void valueIsReadAfreshAndWhole_data() { EditingDrivers::addRows(); }
    void valueIsReadAfreshAndWhole();
    void viewerShowsAndSavesTheValue_data() { EditingDrivers::addRows(); }
    void viewerShowsAndSavesTheValue();
    void editedValuesAreSaved_data() { EditingDrivers::addRows(); }
    void editedValuesAreSaved();
    void nullAndNewRows_data() { EditingDrivers::addRows(); }
    void nullAndNewRows();
    void textThatIsNoUtf8();
    void longLinesShowAtOnce_data();
    void longLinesShowAtOnce();
    void saveStoppedLeavesTheFileAlone_data();
    void saveStoppedLeavesTheFileAlone();
    void titleNamesColumnAndRow_data();
    void titleNamesColumnAndRow();
    void enterCloses();
    void accessFileHandsOverWhatItRead();
    void accessFileSaysItWritesNothing();
    void lostConnectionIsTold_data();
    void lostConnectionIsTold();
    void hexDump();
};

void TestValueView::valueIsReadAfreshAndWhole() {
    QFETCH(QString, driver);
    REQUIRE_EDITING_DRIVER(*FDrivers, driver);
    LinkedDataSet view(2);
    openTable(driver, view, true);
    const QByteArray note = storedBytes(driver, QStringLiteral("note"), 1);
    QCOMPARE(note.size(), LongUnit.toUtf8().size() * LongRepeats);

    // On another row's end of the window, and read twice: every reading fetches the row again,
    // since a long value is read once a fetch.
    goTo(view, 2);
    view.DataSet.Prior();
    for (int round = 0; round < 2; ++round) {
        TDataSet::TValueRead read;
        QCOMPARE(readWhole(view.DataSet, 1, &read), note);
        QVERIFY(!read.IsNull);
        QVERIFY(read.Afresh);
        QCOMPARE(readWhole(view.DataSet, 2, &read), Picture);
    }
    // Stopped after its first piece, then read whole.
    qint64 firstRemaining = 0;
    int pieces = 0;
    view.DataSet.ReadValue(1, [&](QByteArrayView, qint64 remaining) {
        firstRemaining = remaining;
        return ++pieces < 1;
    });
    QCOMPARE(pieces, 1);
    // SQLite ODBC and psqlODBC tell the whole size with the first piece.
    QCOMPARE(firstRemaining, qint64(note.size()));
    TDataSet::TValueRead read;
    QCOMPARE(readWhole(view.DataSet, 1, &read), note);
    // The grid goes on as before: the rows and their values where they were.
    QCOMPARE(view.DataSet.Fields(0)->Value().toInt(), 1);
    view.DataSet.Next();
    QCOMPARE(view.DataSet.Fields(0)->Value().toInt(), 2);
    view.DataSet.Next();
    QVERIFY(view.DataSet.Eof() || view.DataSet.Fields(0)->Value().toInt() == 3);
}

void TestValueView::viewerShowsAndSavesTheValue() {
    QFETCH(QString, driver);
    REQUIRE_EDITING_DRIVER(*FDrivers, driver);
    LinkedDataSet view(5);
    openTable(driver, view, false);
    goTo(view, 1);

    TValueViewDlg memo;
    memo.ShowValue(view.DataSet, 1);
    const QByteArray note = storedBytes(driver, QStringLiteral("note"), 1);
    QVERIFY(memo.Complete());
    QCOMPARE(memo.findChild<QLabel*>(QStringLiteral("LblColumn"))->text(),
             QStringLiteral("Column: note"));
    QCOMPARE(memo.findChild<QLabel*>(QStringLiteral("LblSize"))->text(),
             QStringLiteral("Size: %1 bytes").arg(note.size()));
    QCOMPARE(pageTitles(*memo.findChild<QTabWidget*>()), QStringLiteral("Text,Hex"));
    const QString text = memo.findChild<QPlainTextEdit*>()->toPlainText();
    // The first 4 MiB show; the value is longer.
    QVERIFY(note.size() > TValueViewDlg::TextLimit);
    QVERIFY(text.startsWith(LongUnit + LongUnit));
    QVERIFY(text.contains(QStringLiteral("Save As writes them all")));
    const auto* hex = memo.findChild<THexView*>();
    QCOMPARE(hex->LineCount(), (note.size() + 15) / 16);
    QVERIFY(hex->LineText(0).startsWith(QStringLiteral("00000000  47 72 c3 bc c3 9f 65 20")));

    QTemporaryDir folder;
    QCOMPARE(savedBytes(memo, folder.filePath(QStringLiteral("note.txt"))), note);

    TValueViewDlg picture;
    picture.ShowValue(view.DataSet, 2);
    QCOMPARE(pageTitles(*picture.findChild<QTabWidget*>()), QStringLiteral("Picture,Hex"));
    const auto* image = picture.findChild<QLabel*>(QStringLiteral("ImgPicture"));
    // Shown enlarged, told as it is.
    QCOMPARE(image->pixmap().size(), QSize(128, 128));
    QCOMPARE(picture.findChild<QLabel*>(QStringLiteral("LblSize"))->text(),
             QStringLiteral("Size: %1 bytes, a picture (PNG, 16 x 16, shown 8 times as large)")
                 .arg(Picture.size()));
    QCOMPARE(image->toolTip(), QStringLiteral("PNG, 16 x 16"));
    QCOMPARE(savedBytes(picture, folder.filePath(QStringLiteral("picture.png"))),
             storedBytes(driver, QStringLiteral("data"), 1));
}

void TestValueView::editedValuesAreSaved() {
    QFETCH(QString, driver);
    REQUIRE_EDITING_DRIVER(*FDrivers, driver);
    {
        // Read-only, the viewer offers no editing.
        LinkedDataSet view(5);
        openTable(driver, view, false);
        TValueViewDlg viewer;
        viewer.ShowValue(view.DataSet, 1);
        QVERIFY(viewer.findChild<QPushButton*>(QStringLiteral("BtnSaveToDb"))->isHidden());
        QVERIFY(viewer.findChild<QPlainTextEdit*>()->isReadOnly());
    }
    LinkedDataSet view(5);
    openTable(driver, view, true);
    QStringList expected = wholeTable(driver);
    // The table before each step, to take them back one by one.
    QList<QStringList> steps{expected};
    const auto replaced = [&](int row, int column, const QString& hex) {
        QStringList parts = expected[row].split(QLatin1Char(' '));
        parts[column] = hex;
        expected[row] = parts.join(QLatin1Char(' '));
    };

    // A NULL memo typed in place.
    goTo(view, 2);
    TValueViewDlg memo;
    memo.ShowValue(view.DataSet, 1);
    auto* save = memo.findChild<QPushButton*>(QStringLiteral("BtnSaveToDb"));
    QVERIFY(!save->isHidden());
    QVERIFY(!save->isEnabled());
    auto* text = memo.findChild<QPlainTextEdit*>();
    QVERIFY(!text->isReadOnly());
    text->setPlainText(QStringLiteral("mended 'memo'\nGrüße"));
    QCOMPARE(memo.Edit(), TValueViewDlg::TEdit::veText);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(memo.Edit(), TValueViewDlg::TEdit::veNone);
    replaced(1, 1, QString::fromLatin1(QStringLiteral("mended 'memo'\nGrüße").toUtf8().toHex()));
    QCOMPARE(wholeTable(driver), expected);
    steps << expected;
    // The row shows as saved, and the viewer tells the size saved; what it read before is not
    // offered to Save As.
    QVERIFY(!view.DataSet.ActiveFieldValue(1).isNull());
    QCOMPARE(memo.findChild<QLabel*>(QStringLiteral("LblSize"))->text(),
             QStringLiteral("Size: %1 bytes")
                 .arg(QStringLiteral("mended 'memo'\nGrüße").toUtf8().size()));
    QVERIFY(!memo.findChild<QPushButton*>(QStringLiteral("BtnSaveAs"))->isEnabled());

    // A picture loaded from a file, as its exact bytes.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Picture);
    }
    TValueViewDlg picture;
    picture.ShowValue(view.DataSet, 2);
    picture.LoadFrom(path);
    QTest::mouseClick(picture.findChild<QPushButton*>(QStringLiteral("BtnSaveToDb")),
                      Qt::LeftButton);
    replaced(1, 2, QString::fromLatin1(Picture.toHex()));
    QCOMPARE(wholeTable(driver), expected);
    steps << expected;

    // A long memo, cut to show it and so not typed in, set NULL.
    goTo(view, 1);
    TValueViewDlg longMemo;
    longMemo.ShowValue(view.DataSet, 1);
    QVERIFY(longMemo.findChild<QPlainTextEdit*>()->isReadOnly());
    QTest::mouseClick(longMemo.findChild<QPushButton*>(QStringLiteral("BtnSetNull")),
                      Qt::LeftButton);
    QTest::mouseClick(longMemo.findChild<QPushButton*>(QStringLiteral("BtnSaveToDb")),
                      Qt::LeftButton);
    replaced(0, 1, QStringLiteral("null"));
    QCOMPARE(wholeTable(driver), expected);
    QVERIFY(view.DataSet.ActiveFieldValue(1).isNull());
    QCOMPARE(longMemo.findChild<QLabel*>(QStringLiteral("LblSize"))->text(),
             QStringLiteral("Size: NULL"));

    // The viewer of row 2 saves no more once the grid has gone to another row.
    text->setPlainText(QStringLiteral("late"));
    QVERIFY(errorOf([&] { memo.SaveToDatabase(); }).contains(QLatin1String("another row")));
    QCOMPARE(wholeTable(driver), expected);

    // Each save taken back, last first: the old values were read whole before they went.
    while (!steps.isEmpty()) {
        QVERIFY(view.DataSet.CanUndo());
        view.DataSet.Undo();
        QCOMPARE(wholeTable(driver), steps.takeLast());
    }
}

void TestValueView::nullAndNewRows() {
    QFETCH(QString, driver);
    REQUIRE_EDITING_DRIVER(*FDrivers, driver);
    LinkedDataSet view(5);
    openTable(driver, view, true);
    goTo(view, 2);
    TValueViewDlg viewer;
    viewer.ShowValue(view.DataSet, 1);
    QVERIFY(!viewer.Complete());
    QCOMPARE(viewer.findChild<QLabel*>(QStringLiteral("LblSize"))->text(),
             QStringLiteral("Size: NULL"));
    QVERIFY(!viewer.findChild<QPushButton*>(QStringLiteral("BtnSaveAs"))->isEnabled());

    // A row added here is not in the cursor: nothing can be read of it.
    view.DataSet.Append();
    view.DataSet.Fields(0)->SetValue(9);
    view.DataSet.Post();
    TValueViewDlg added;
    QCOMPARE(errorOf([&] { added.ShowValue(view.DataSet, 1); }),
             QStringLiteral("This row was added since the table was opened: open the table "
                            "again to see its values."));
}

void TestValueView::textThatIsNoUtf8() {
    LinkedDataSet view(5);
    openTable(QStringLiteral("sqlite"), view, false);
    goTo(view, 3);
    TValueViewDlg text;
    text.ShowValue(view.DataSet, 1);
    QCOMPARE(text.Spool()->Read(0, 100), QByteArray("Cafe\xe9"));
    // Shown in the locale's 8-bit text, not as replacement characters.
    QVERIFY(
        !text.findChild<QPlainTextEdit*>()->toPlainText().contains(QChar::ReplacementCharacter));
    QVERIFY(text.findChild<QPlainTextEdit*>()->toPlainText().startsWith(QStringLiteral("Cafe")));
    // Empty bytes are a value, of no bytes.
    TValueViewDlg empty;
    empty.ShowValue(view.DataSet, 2);
    QVERIFY(empty.Complete());
    QCOMPARE(empty.findChild<QLabel*>(QStringLiteral("LblSize"))->text(),
             QStringLiteral("Size: 0 bytes"));
}

void TestValueView::longLinesShowAtOnce_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("cuts");
    // 4 MiB, the most the page shows, in one line without a blank: the editor took minutes to lay
    // it out whole.
    QTest::newRow("4 MiB in one line") << "hex(zeroblob(2097152))" << 1023;
    // Line ends of every kind, a long line cut at its blanks, and one of characters outside
    // the Basic Multilingual Plane, never cut between the halves of one.
    QTest::newRow("line ends, blanks, surrogate pairs")
        << "'short' || char(13, 10) || 'next' || char(13) || 'third' || char(10) || "
           "replace(hex(zeroblob(1000)), '00', 'Grüße ') || char(10) || 'x' || "
           "replace(hex(zeroblob(3000)), '00', '😀') || char(10) || 'end'"
        << 2;
}

void TestValueView::longLinesShowAtOnce() {
    QFETCH(QString, value);
    QFETCH(int, cuts);
    const QString sqlite = QStringLiteral("sqlite");
    FDrivers->exec(sqlite,
                   {QStringLiteral("DROP TABLE IF EXISTS texts"),
                    QStringLiteral("CREATE TABLE texts (id integer PRIMARY KEY, note text)"),
                    QStringLiteral("INSERT INTO texts VALUES (1, %1)").arg(value)});
    const QList<QStringList> stored =
        FDrivers->query(sqlite, QStringLiteral("SELECT hex(note) FROM texts"));
    QString expected = QString::fromUtf8(QByteArray::fromHex(stored.value(0).value(0).toLatin1()));
    QVERIFY(expected.size() > TTextPage::CutLength);
    LinkedDataSet view(5);
    FDrivers->connectTo(sqlite, view.Db);
    view.openTable(QStringLiteral("texts"), false);

    TValueViewDlg viewer;
    viewer.ShowValue(view.DataSet, 1);
    auto* page = viewer.findChild<QPlainTextEdit*>();
    // No line longer than the cut is ever laid out; each cut line ends in its mark.
    QVERIFY2(longestLine(*page) <= TTextPage::CutLength + 1,
             qPrintable(QString::number(longestLine(*page))));
    QList<QTextBlock> cut;
    for (QTextBlock block = page->document()->begin(); block.isValid(); block = block.next())
        if (block.text().endsWith(QChar(TTextPage::CutMark)))
            cut << block;
    QCOMPARE(cut.size(), cuts);
    for (const QTextBlock& block : cut) {
        const QString piece = block.text().chopped(1);
        QVERIFY(!piece.back().isHighSurrogate());
        // Where the line has blanks, it is cut after one.
        QVERIFY(piece.back().isSpace() || !piece.contains(QLatin1Char(' ')));
    }
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QCOMPARE(viewer.findChild<QTabWidget*>()->currentWidget(), page);
    // End shows the end of the text at once.
    QTest::keyClick(page, Qt::Key_End);
    (void)page->grab();
    QVERIFY(page->verticalScrollBar()->maximum() > 0);
    QCOMPARE(page->verticalScrollBar()->value(), page->verticalScrollBar()->maximum());

    // Copied whole as the value holds it, its line ends as line breaks: the marks and the cuts
    // are the page's, not the value's.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QCOMPARE(copiedWith(page, {QKeySequence::SelectAll, QKeySequence::Copy}), expected);
    // A selection across a cut: the five characters before the mark and the five after it.
    QTextCursor across(page->document());
    across.setPosition(cut[0].position() + static_cast<int>(cut[0].text().size()) - 1 - 5);
    across.setPosition(cut[0].next().position() + 5, QTextCursor::KeepAnchor);
    page->setTextCursor(across);
    QCOMPARE(copiedWith(page, {QKeySequence::Copy}),
             cut[0].text().chopped(1).right(5) + cut[0].next().text().left(5));
}

void TestValueView::saveStoppedLeavesTheFileAlone_data() {
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("cancelled") << true;
    // The disk takes no more than 2 MiB of the file: a write fails halfway.
    QTest::newRow("failed") << false;
}

void TestValueView::saveStoppedLeavesTheFileAlone() {
    QFETCH(bool, cancelled);
    LinkedDataSet view(5);
    openTable(QStringLiteral("sqlite"), view, false);
    goTo(view, 1);
    TValueViewDlg viewer;
    viewer.ShowValue(view.DataSet, 1);
    const qint64 size = viewer.Spool()->Size();
    QVERIFY(size > 4 * 1024 * 1024);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("note.txt"));
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }

    if (cancelled) {
        // Cancel pressed once the first piece is written: the progress window counts the
        // value's KiB.
        int maximum = -1;
        int saved = -1;
        QTimer::singleShot(0, &viewer, [&] {
            auto* progress = viewer.findChild<QProgressDialog*>();
            if (!progress)
                return;
            maximum = progress->maximum();
            saved = progress->value();
            progress->findChild<QPushButton*>()->click();
        });
        QVERIFY(!viewer.SaveTo(path));
        QCOMPARE(maximum, int(size / 1024));
        QVERIFY(saved > 0 && saved < maximum);
    } else {
        rlimit before{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
        rlimit small = before;
        small.rlim_cur = 2 * 1024 * 1024;
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, signal);
        });
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        QVERIFY(errorOf([&] {
                    viewer.SaveTo(path);
                }).startsWith(QStringLiteral("Cannot write %1").arg(path)));
    }
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("earlier"));
    // Nothing of the stopped save is left beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("note.txt")});
    // Saved again to the end, it replaces the earlier file.
    QCOMPARE(savedBytes(viewer, path),
             storedBytes(QStringLiteral("sqlite"), QStringLiteral("note"), 1));
}

void TestValueView::titleNamesColumnAndRow_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("row");
    // As the title bar shows it.
    QTest::addColumn<QString>("title");
    const auto add = [](const char* name, const char* driver, const char* columns, const char* row,
                        const char* title) {
        QTest::newRow(name) << driver << columns << row << title;
    };
    const char* const keyed = "id integer PRIMARY KEY, note text";
    add("sqlite, key", "sqlite", keyed, "7, 'x'", "Value of note, row id = 7");
    add("postgres, key", "postgres", keyed, "7, 'x'", "Value of note, row id = 7");
    add("postgres, generated statements", "generated", keyed, "7, 'x'",
        "Value of note, row id = 7");
    add("key of two columns", "sqlite", "a integer, b varchar(10), note text, PRIMARY KEY (a, b)",
        "1, 'two', 'x'", "Value of note, row a = 1, b = two");
    // Qt's mark of a changed document shows as typed; a long key shows its start.
    add("key of long text", "sqlite", "k varchar(80) PRIMARY KEY, note text",
        "'[*] ' || hex(zeroblob(30)), 'x'",
        "Value of note, row k = [*] 000000000000000000000000000000000000...");
    add("no key", "sqlite", "n integer, note text", "1, 'x'", "Value of note");
}

void TestValueView::titleNamesColumnAndRow() {
    QFETCH(QString, driver);
    QFETCH(QString, columns);
    QFETCH(QString, row);
    QFETCH(QString, title);
    REQUIRE_EDITING_DRIVER(*FDrivers, driver);
    FDrivers->exec(driver, {QStringLiteral("DROP TABLE IF EXISTS titled"),
                            QStringLiteral("CREATE TABLE titled (%1)").arg(columns),
                            QStringLiteral("INSERT INTO titled VALUES (%1)").arg(row)});
    LinkedDataSet view(5);
    FDrivers->connectTo(driver, view.Db);
    view.openTable(QStringLiteral("titled"), false);
    TValueViewDlg viewer;
    viewer.ShowValue(view.DataSet, view.DataSet.FindField(QStringLiteral("note"))->Index());
    viewer.winId();
    QCOMPARE(viewer.windowHandle()->title(), title);
}

void TestValueView::enterCloses() {
    LinkedDataSet view(5);
    openTable(QStringLiteral("sqlite"), view, false);
    goTo(view, 1);
    // On the text page and on the hex dump, where the viewer opens with the focus or where the
    // user moves it.
    for (const QString& name : {QStringLiteral("MemText"), QStringLiteral("HexBytes")}) {
        TValueViewDlg viewer;
        viewer.ShowValue(view.DataSet, 1);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QVERIFY(viewer.findChild<QPushButton*>(QStringLiteral("BtnClose"))->isDefault());
        QVERIFY(!viewer.findChild<QPushButton*>(QStringLiteral("BtnSaveAs"))->isDefault());
        auto* page = viewer.findChild<QWidget*>(name);
        viewer.findChild<QTabWidget*>()->setCurrentWidget(page);
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Return);
        QVERIFY2(!viewer.isVisible(), qPrintable(name));
    }
}

void TestValueView::accessFileHandsOverWhatItRead() {
    TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
    LinkedDataSet view(2);
    setConnectionProperties(view.Db, detailsfor::accessFile(dateTestDatabasePath()));
    view.openTable(QStringLiteral("DateTest"), false);
    // MDB Tools describes the file's memo column as text: the viewer hands over what the row
    // holds as fetched.
    const TField* memo = view.DataSet.FindField(QStringLiteral("LongTextCol"));
    TValueViewDlg viewer;
    viewer.ShowValue(view.DataSet, memo->Index());
    QVERIFY(viewer.Complete());
    QCOMPARE(viewer.Spool()->Read(0, 100), QByteArray("Hello"));
    QCOMPARE(viewer.findChild<QLabel*>(QStringLiteral("LblSource"))->text(),
             QStringLiteral("As read when the row was fetched: this driver's cursor moves "
                            "forward only and cannot read the value again."));
}

void TestValueView::accessFileSaysItWritesNothing() {
    TESTSUPPORT_REQUIRE_SHARED_FILE(dateTestDatabasePath());
    LinkedDataSet view(2);
    setConnectionProperties(view.Db, detailsfor::accessFile(dateTestDatabasePath()));
    view.openTable(QStringLiteral("DateTest"), true);
    const TField* memo = view.DataSet.FindField(QStringLiteral("LongTextCol"));
    TValueViewDlg viewer;
    viewer.ShowValue(view.DataSet, memo->Index());
    const QString readOnly =
        QStringLiteral("This driver opens the database read-only: the value cannot be saved.");
    for (const char* name : {"BtnLoad", "BtnSetNull", "BtnSaveToDb"}) {
        const auto* button = viewer.findChild<QPushButton*>(QLatin1String(name));
        QVERIFY(!button->isHidden());
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->toolTip(), readOnly);
    }
    QCOMPARE(errorOf([&] { view.DataSet.WriteValue(memo->Index(), nullptr); }), readOnly);
}

void TestValueView::lostConnectionIsTold_data() {
    QTest::addColumn<bool>("editable");
    QTest::newRow("read-only") << false;
    QTest::newRow("editable") << true;
}

void TestValueView::lostConnectionIsTold() {
    // psqlODBC through a server-side cursor, a row in each block: the session ends before the
    // viewer fetches the row again, which the driver answers with no data.
    QFETCH(bool, editable);
    const QString driver = QStringLiteral("postgres");
    REQUIRE_EDITING_DRIVER(*FDrivers, driver);
    LinkedDataSet view(5);
    createTable(driver);
    FDrivers->connectTo(driver, view.Db);
    view.Db.Attributes() << QStringLiteral("UseDeclareFetch=1") << QStringLiteral("Fetch=1");
    view.openTable(QStringLiteral("vv"), editable);
    goTo(view, 1);
    QVERIFY(FDrivers->postgres().terminateBackends(FDrivers->postgresDatabase()) >= 1);
    std::optional<EODBC> lost;
    try {
        TDataSet::TValueRead read;
        readWhole(view.DataSet, 1, &read);
    } catch (const EODBC& error) {
        lost.emplace(error);
    }
    QVERIFY(lost);
    QVERIFY2(lost->IsConnectionFailure(), qPrintable(lost->Message()));
    QVERIFY2(lost->Message().contains(QLatin1String("connection"), Qt::CaseInsensitive),
             qPrintable(lost->Message()));
    // Closed once the message has been handled.
    lost.reset();
    QVERIFY(!view.Db.Connected());
    QVERIFY(!view.DataSet.Active());
}

void TestValueView::hexDump() {
    TValueSpool spool;
    spool.Append(QByteArrayView("0123456789abcdef\x00\x7f\xff", 19));
    THexView hex;
    hex.SetSpool(&spool);
    QCOMPARE(hex.LineCount(), 2);
    QCOMPARE(hex.LineText(0), QStringLiteral("00000000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 "
                                             "65 66  |0123456789abcdef|"));
    // A short last line keeps the columns of the characters.
    QCOMPARE(hex.LineText(1).indexOf(QLatin1Char('|')), hex.LineText(0).indexOf(QLatin1Char('|')));
    QVERIFY(hex.LineText(1).startsWith(QStringLiteral("00000010  00 7f ff  ")));
    QVERIFY(hex.LineText(1).endsWith(QStringLiteral("|...|")));
    QCOMPARE(hex.LineText(2), QString());
}

QTEST_MAIN(TestValueView)
#include "tst_valueview.moc"
