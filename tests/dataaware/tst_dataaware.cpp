/*
 * Tests the navigator, the grid and the grid's row scroll bar against an in-memory table that logs
 * the cursor and change calls it receives. A fixture links data set, data source and control;
 * run() then carries out a string of steps such as "open next edit" to reach a state, and the test
 * clicks or types. takeCalls() empties the log, so what calls() returns afterwards belongs to the
 * action under test. Errors the controls raise land in RoutedMessages through the handler set in
 * init(), and cleanup() fails a test that leaves one there. Ids count from 1, rows of the window
 * from 0.
 */
#include "CursorScript.h"
#include "MemoryCursorDataSet.h"
#include "ModalWindows.h"
#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "TDBScrollBar.h"
#include "TDataSet.h"
#include "TDataSource.h"
#include "TExceptionRoute.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <memory>
#include <stdexcept>
#include <utility>

// Needed for QTest::addColumn and QFETCH to carry these enums as column types.
Q_DECLARE_METATYPE(TDataSetState)
Q_DECLARE_METATYPE(TNavigateBtn)

using testsupport::answerNextBox;
using testsupport::MemoryCursorDataSet;
using testsupport::range;
using testsupport::repeated;
using testsupport::run;

namespace {

// The order matters: enabledMask() writes one digit for each entry, and navigatorButtonsNamed()
// pairs the entries with its list of names by index. Moving an entry would shift the digits in
// every expected mask.
constexpr TNavigateBtn AllButtons[] = {
    TNavigateBtn::nbFirst,  TNavigateBtn::nbPrior,  TNavigateBtn::nbNext, TNavigateBtn::nbLast,
    TNavigateBtn::nbInsert, TNavigateBtn::nbDelete, TNavigateBtn::nbEdit, TNavigateBtn::nbPost,
    TNavigateBtn::nbCancel, TNavigateBtn::nbRefresh};

const QString AllDisabled = QStringLiteral("0000000000");

/// The buttons' enabled states in order, "1" for enabled: "1111000000".
QString enabledMask(const TDBNavigator& navigator) {
    QString mask;
    for (TNavigateBtn button : AllButtons)
        mask += navigator.Button(button)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return mask;
}

/// What reached the exception route during the test.
QStringList RoutedMessages;

// An exception_ptr can be looked into only by throwing it again. The text is read as UTF-8, which
// the error tests rely on, as their messages contain "ü". Anything not derived from std::exception
// leaves this function again.
void recordRouted(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        RoutedMessages << QString::fromUtf8(e.what());
    }
}

/// The in-memory table with more columns: NOTE, text holding NULL (id 2), a tab (id 3) and
/// line breaks (id 4); MEMO, long text, NULL in even rows; DATA, a blob, NULL in every third
/// row; RAW, bytes. Only ID and NAME take changes.
class KindsDataSet : public MemoryCursorDataSet {
public:
    using MemoryCursorDataSet::MemoryCursorDataSet;

protected:
    // The base class adds ID and NAME as fields 0 and 1, so it has to run first. The fields added
    // here then get the indexes 2 to 5 that GetFieldValue() and SetFieldData() test for.
    void InternalOpen() override {
        MemoryCursorDataSet::InternalOpen();
        AddField(QStringLiteral("NOTE"), TFieldType::ftString, 40);
        AddField(QStringLiteral("MEMO"), TFieldType::ftMemo, 0);
        AddField(QStringLiteral("DATA"), TFieldType::ftBlob, 0);
        AddField(QStringLiteral("RAW"), TFieldType::ftBytes, 8);
    }

    // The extra values are computed from the id instead of being stored, and an invalid QVariant
    // stands for NULL. For id 3 NOTE holds a tab, MEMO is "long text 3" and DATA is NULL; for id 6
    // both MEMO and DATA are NULL.
    QVariant GetFieldValue(const TRecordBuffer& buffer, int field) const override {
        if (field < 2)
            return MemoryCursorDataSet::GetFieldValue(buffer, field);
        const int id = MemoryCursorDataSet::GetFieldValue(buffer, 0).toInt();
        switch (field) {
        case 2:
            if (id == 2)
                return {};
            if (id == 3)
                return QStringLiteral("tab\there");
            if (id == 4)
                return QStringLiteral("two\nlines\r\nend");
            return QStringLiteral("note %1").arg(id);
        case 3:
            return id % 2 == 0 ? QVariant() : QVariant(QStringLiteral("long text %1").arg(id));
        case 4:
            return id % 3 == 0 ? QVariant() : QVariant(QByteArray("\x01\x02", 2));
        default:
            // The length is given because the first byte is zero: without it the constructor would
            // stop there and make an empty array.
            return QByteArray("\x00\xff", 2);
        }
    }

    // A test that changes an extra column by accident gets an exception instead of a change that
    // silently goes nowhere.
    void SetFieldData(TRecordBuffer& buffer, int field, const QVariant& value) override {
        if (field >= 2)
            throw std::logic_error("The extra columns keep no changes");
        MemoryCursorDataSet::SetFieldData(buffer, field, value);
    }
};

/// An in-memory table on a data source; read-only unless modifiable.
template <typename DataSetType> struct TableOf {
    // Declared before Source, so it is destroyed after it, and the source never outlives the data
    // set it points to.
    DataSetType DataSet;
    TDataSource Source;

    TableOf(int rowCount, bool modifiable) : DataSet(rowCount) {
        DataSet.setModifiable(modifiable);
        Source.SetDataSet(&DataSet);
    }
};

using Table = TableOf<MemoryCursorDataSet>;

// The navigator is connected while the table is still closed, so the state of its buttons in a
// test comes from following the data set's later changes. As a member of the derived struct it is
// destroyed before the source.
struct NavigatorOnTable : Table {
    TDBNavigator Navigator;

    NavigatorOnTable(int rowCount, bool modifiable) : Table(rowCount, modifiable) {
        Navigator.SetDataSource(&Source);
    }
};

/// Shows the grid with room for `rows` whole rows and half of another; false when the window
/// never showed.
[[nodiscard]] bool showWithRoomFor(TDBGrid& grid, int rows) {
    // A first size, just to get the window on screen. The header and frame heights used below are
    // reliable only after the layout has run.
    grid.resize(320, 240);
    grid.show();
    if (!QTest::qWaitForWindowExposed(&grid))
        return false;
    const int rowHeight = grid.verticalHeader()->defaultSectionSize();
    // Grid height less viewport height is what the titles and the frame take up. With rows 20 high
    // and five wanted, the viewport becomes 5 * 20 + 10 = 110 high. The spare half row shows that
    // a row which fits only in part is not counted.
    grid.resize(grid.width(),
                grid.height() - grid.viewport()->height() + rows * rowHeight + rowHeight / 2);
    return true;
}

/// A shown grid with room for five rows over a table of 100 rows, read-only unless modifiable.
template <typename DataSetType> struct GridOn : TableOf<DataSetType> {
    // The expected windows in the data tables, such as ids 1 to 5 or 96 to 100, and the page moves
    // of five rows are written for this number.
    static constexpr int VisibleRows = 5;
    using TableOf<DataSetType>::DataSet;
    using TableOf<DataSetType>::Source;
    // Destroyed before the data source and the data set, which sit in the base struct.
    TDBGrid Grid;

    explicit GridOn(bool modifiable = false) : TableOf<DataSetType>(100, modifiable) {
        Grid.SetDataSource(&Source);
    }

    /// Opens the table on the shown grid and runs `setup`; false unless the grid shows five
    /// rows. The grid is sized with its column titles in place, then the table opens again, so
    /// a test's cursor calls are the same on every run.
    [[nodiscard]] bool showAndOpen(const QString& setup = {}) {
        DataSet.Open();
        if (!showWithRoomFor(Grid, VisibleRows))
            return false;
        // Opening again fills the window at its final height. Clearing the log afterwards drops
        // the calls of both openings and of the setup steps, so a test starts with an empty list.
        run(DataSet, QStringLiteral("close open ") + setup);
        DataSet.takeCalls();
        return DataSet.BufferCount() == VisibleRows;
    }

    QAbstractItemModel& model() const { return *Grid.model(); }
    QString shownText(int row, int column) const {
        return model().index(row, column).data().toString();
    }
    QString rowMark(int row) const { return model().headerData(row, Qt::Vertical).toString(); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&Grid, static_cast<Qt::Key>(key), modifiers);
    }
    // Clicks in column 1, so the current cell ends up in NAME whatever column it was in before.
    void clickRow(int row) {
        const QRect cell = Grid.visualRect(model().index(row, 1));
        QTest::mouseClick(Grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    /// A click on the row indicator of a row.
    void clickIndicator(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The event goes to the header's viewport, the widget that takes a header's mouse input.
        // The middle of the section stays clear of its borders, where a header can take a press as
        // the start of a resize.
        QHeaderView* header = Grid.verticalHeader();
        const QPoint at(header->width() / 2,
                        header->sectionViewportPosition(row) + header->sectionSize(row) / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    }
    /// A double-click on a cell, as the mouse sends it: a click, then the second press.
    void doubleClickCell(int row, int column) {
        const QPoint at = Grid.visualRect(model().index(row, column)).center();
        QTest::mouseClick(Grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(Grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The double-click event is a press, so its release has to follow; without it the view
        // would go on as if the button were still held.
        QTest::mouseRelease(Grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Positive notches turn away from the user, toward the first row. One notch is a vertical
    // angle of 120, Qt's default step; the pixel delta stays null so that the angle alone counts.
    void turnWheel(int notches) {
        const QPointF at = Grid.viewport()->rect().center();
        QWheelEvent wheel(at, Grid.viewport()->mapToGlobal(at), QPoint(),
                          QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Grid.viewport(), &wheel);
    }
};

using GridOnTable = GridOn<MemoryCursorDataSet>;
using GridOnKinds = GridOn<KindsDataSet>;

/// Types `text` into a cell of the grid: the first key opens the editor, the rest go into it.
/// Returns the open editor.
QLineEdit* typeInto(GridOnTable& fixture, int row, int column, const QString& text) {
    // The editor is found through the application's focus widget, so the grid has to take the
    // focus first and its window has to be active. The text must not be empty, as its first
    // character is read without a check.
    fixture.Grid.setFocus();
    fixture.Grid.setCurrentIndex(fixture.model().index(row, column));
    QTest::keyClick(&fixture.Grid, text.at(0).toLatin1());
    // The cast gives null when no editor took the focus, for instance in a read-only grid. The
    // rest of the text is then not typed, and the caller has to check the result before using it.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (editor)
        QTest::keyClicks(editor, text.mid(1));
    return editor;
}

/// The cell editor open in the grid; null when none is.
template <typename DataSetType> QLineEdit* openEditor(const GridOn<DataSetType>& fixture) {
    const TDBGrid& grid = fixture.Grid;
    // An editor that was closed can stay a hidden child of the viewport until the event loop
    // deletes it, so visibility decides and not mere existence.
    for (QLineEdit* editor : grid.viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

/// Compares every shown cell with the window of the table: the grid shows the rows
/// it holds, in their order, with the current cell on the active row.
void compareGridWithWindow(const GridOnTable& fixture) {
    // Fits the two-column table with unchanged names, since it expects "row N" for id N: with a
    // window of 2 to 6, row 0 has to show "2" and "row 2". A failing comparison is recorded but
    // returns only from this helper, so the calling test carries on.
    const MemoryCursorDataSet& dataSet = fixture.DataSet;
    const QList<int> ids = dataSet.windowIds();
    QCOMPARE(fixture.model().rowCount(), ids.size());
    QCOMPARE(fixture.model().columnCount(), 2);
    for (int row = 0; row < ids.size(); ++row) {
        QCOMPARE(fixture.shownText(row, 0), QString::number(ids[row]));
        QCOMPARE(fixture.shownText(row, 1), QStringLiteral("row %1").arg(ids[row]));
    }
    QCOMPARE(fixture.Grid.currentIndex().row(), dataSet.ActiveRecord());
}

// The column titles expected of the two-column table, indexed by column.
const QStringList FieldNames{"ID", "NAME"};

/// What copying the rows of ids 1 to 5 of the KindsDataSet gives: the titles, then one line a
/// row, with the line breaks and the tab inside NOTE as spaces, and placeholders as shown but
/// a NULL one ("(Memo)") empty, as NULL is.
const QString KindsTitles = QStringLiteral("ID\tNAME\tNOTE\tMEMO\tDATA\tRAW\n");
// Entry 0 belongs to id 1. In the line of id 4 each line break character becomes a space of its
// own, so "\r\n" leaves two spaces before "end".
const QStringList KindsLines{
    QStringLiteral("1\trow 1\tnote 1\t(MEMO)\t(BLOB)\t(BYTES)\n"),
    QStringLiteral("2\trow 2\t\t\t(BLOB)\t(BYTES)\n"),
    QStringLiteral("3\trow 3\ttab here\t(MEMO)\t\t(BYTES)\n"),
    QStringLiteral("4\trow 4\ttwo lines  end\t\t(BLOB)\t(BYTES)\n"),
    QStringLiteral("5\trow 5\tnote 5\t(MEMO)\t(BLOB)\t(BYTES)\n"),
};

/// The text copied from the KindsDataSet's first rows: `rows` as rows of the window.
QString copiedKindRows(const QList<int>& rows) {
    // Window row 0 is taken to be id 1, so this suits a window that has not scrolled. Rows {0, 2}
    // give the titles and the lines of ids 1 and 3, in the order of the list.
    QString text = KindsTitles;
    for (int row : rows)
        text += KindsLines.at(row);
    return text;
}

/// Clicks on the row indicator, written as "1 shift+3 ctrl+0": a row, Shift or Ctrl held.
void clickIndicators(GridOnKinds& fixture, const QString& clicks) {
    // "1 shift+3" makes two clicks: a plain one on row 1, then one on row 3 with Shift held. Extra
    // spaces between clicks are skipped.
    for (const QString& click : clicks.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        QString row = click;
        if (click.startsWith(QLatin1String("shift+")))
            modifiers = Qt::ShiftModifier;
        else if (click.startsWith(QLatin1String("ctrl+")))
            modifiers = Qt::ControlModifier;
        // For a click with a modifier the row number is what follows the plus sign; a plain click
        // is the number itself.
        if (modifiers != Qt::NoModifier)
            row = click.mid(click.indexOf(QLatin1Char('+')) + 1);
        fixture.clickIndicator(row.toInt(), modifiers);
    }
}

/// Only the current cell is selected: no rows stay highlighted.
void compareSelectionWithCurrentCell(const TDBGrid& grid) {
    // The grid's own list of rows and the selection the view paints are separate things to check:
    // a highlight left behind would show in the second alone.
    QCOMPARE(grid.SelectedRows(), QList<int>());
    QCOMPARE(grid.selectionModel()->selectedIndexes(), QModelIndexList{grid.currentIndex()});
}

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before and
// cleanup() after every data row. A slot ending in _data belongs to the test of the same name.
class TestDataAware : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void navigatorEnabling_data();
    void navigatorEnabling();
    void navigatorWithoutDataSet();
    void navigatorButtonsNamed();
    void navigatorClicks_data();
    void navigatorClicks();
    void navigatorConfirmsDelete_data();
    void navigatorConfirmsDelete();
    void navigatorRoutesErrors_data();
    void navigatorRoutesErrors();
    void navigatorKeyboard();
    void navigatorButtonsShareWidth_data();
    void navigatorButtonsShareWidth();
    void navigatorLeavesFocusInGrid_data();
    void navigatorLeavesFocusInGrid();

    void gridColumnsFollowDataSet();
    void gridLook();
    void gridRowIndicator();
    void gridShowsRowsThatFit_data();
    void gridShowsRowsThatFit();
    void gridKeys_data();
    void gridKeys();
    void gridFollowsCellSideways_data();
    void gridFollowsCellSideways();
    void gridWheel_data();
    void gridWheel();
    void gridClickMovesToRow_data();
    void gridClickMovesToRow();
    void scrollBarTellsPosition_data();
    void scrollBarTellsPosition();
    void scrollBarActions_data();
    void scrollBarActions();
    void gridTypingChangesNothingReadOnly();
    void gridTypingReachesDataSet();
    void gridChangeKeys_data();
    void gridChangeKeys();
    void gridDeleteKeyAsks_data();
    void gridDeleteKeyAsks();
    void gridTypedTextPosted_data();
    void gridTypedTextPosted();
    void gridRefusedTextStays_data();
    void gridRefusedTextStays();
    void gridNullCells();
    void gridFetchErrors_data();
    void gridFetchErrors();
    void gridReadByScreenReader();
    void gridCopiesCell_data();
    void gridCopiesCell();
    void gridCopyInEditorIsEditors();
    void gridCopyKeyBeforeWindowShortcut();
    void gridCopiesSelectedRows_data();
    void gridCopiesSelectedRows();
    void gridIndicatorClickLeavesRow_data();
    void gridIndicatorClickLeavesRow();
    void gridRowSelectionEndsWithWindow_data();
    void gridRowSelectionEndsWithWindow();
    void gridValueViewRequested_data();
    void gridValueViewRequested();
    void gridValueViewNotForRowNotLeft();
    void closingEmptiesControls_data();
    void closingEmptiesControls();
};

// The list and the handler are shared by the whole process, so both are set afresh for each data
// row.
void TestDataAware::init() {
    RoutedMessages.clear();
    TExceptionRoute::SetHandler(&recordRouted);
}

// The handler goes first, because a failing comparison returns at once and would otherwise leave
// it installed. Tests that provoke an error empty the list with std::exchange or clear() before
// they end.
void TestDataAware::cleanup() {
    TExceptionRoute::SetHandler(nullptr);
    // A test that expects errors takes them; any other is a fault.
    QCOMPARE(RoutedMessages, QStringList());
}

// ---------------------------------------------------------------------------------------------
// The navigator

void TestDataAware::navigatorEnabling_data() {
    QTest::addColumn<bool>("modifiable");
    QTest::addColumn<int>("rowCount");
    // Steps for run(), carried out from a closed table. A step such as "+20" moves by that many
    // rows and a minus sign moves back.
    QTest::addColumn<QString>("steps");
    // First Prior Next Last Insert Delete Edit Post Cancel Refresh
    QTest::addColumn<QString>("enabled");

    // Bof and Eof are set when a move hits an end: a freshly opened table stands at its
    // beginning, and its end is known once a move found nothing beyond.
    QTest::newRow("read-only, closed") << false << 10 << "" << AllDisabled;
    // The digits follow AllButtons. The table stands at its beginning, so First and Prior are off
    // while Next and Last are on. The last six buttons stay off in every read-only row.
    QTest::newRow("read-only, opened") << false << 10 << "open"
                                       << "0011000000";
    QTest::newRow("read-only, middle") << false << 10 << "open next"
                                       << "1111000000";
    // Coming back to row 1 does not yet set Bof, so First and Prior stay enabled. It takes the
    // second "prior" of the next row, which finds nothing, to switch them off.
    QTest::newRow("read-only, back on the first row") << false << 10 << "open next prior"
                                                      << "1111000000";
    QTest::newRow("read-only, before the first row") << false << 10 << "open next prior prior"
                                                     << "0011000000";
    QTest::newRow("read-only, last") << false << 10 << "open last"
                                     << "1100000000";
    // The table has ten rows, so moving by 20 runs into the end, and the result is the same as
    // after "last".
    QTest::newRow("read-only, moved past the end") << false << 10 << "open +20"
                                                   << "1100000000";
    QTest::newRow("read-only, first again") << false << 10 << "open last first"
                                            << "0011000000";
    QTest::newRow("read-only, no rows") << false << 0 << "open" << AllDisabled;
    QTest::newRow("read-only, closed again") << false << 10 << "open next close" << AllDisabled;

    QTest::newRow("editable, closed") << true << 10 << "" << AllDisabled;
    // 0011111001 reads: Next, Last, Insert, Delete, Edit and Refresh on. Post and Cancel wait for
    // a change to be under way.
    QTest::newRow("editable, opened") << true << 10 << "open"
                                      << "0011111001";
    QTest::newRow("editable, middle") << true << 10 << "open next"
                                      << "1111111001";
    QTest::newRow("editable, last") << true << 10 << "open last"
                                    << "1100111001";
    // Without rows there is nothing to delete and nowhere to move, but Insert, Edit and Refresh
    // stay available.
    QTest::newRow("editable, no rows") << true << 0 << "open"
                                       << "0000101001";
    QTest::newRow("editable, one row") << true << 1 << "open"
                                       << "0011111001";
    // The single row is the first and the last at once. After "next" finds nothing beyond it the
    // table counts as being at its end, so First and Prior are on and Next and Last are off.
    QTest::newRow("editable, one row, moved to its end") << true << 1 << "open next"
                                                         << "1100111001";
    // While a row is being edited, Edit goes off and Post and Cancel come on; the move buttons
    // keep following the position.
    QTest::newRow("editable, editing") << true << 10 << "open next edit"
                                       << "1111110111";
    QTest::newRow("editable, editing the last row") << true << 10 << "open last edit set"
                                                    << "1100110111";
    QTest::newRow("editable, inserting") << true << 10 << "open insert"
                                         << "0011110111";
    QTest::newRow("editable, posted") << true << 10 << "open next edit set post"
                                      << "1111111001";
    // Cancelling the insert has to lead back to the same buttons as the empty table showed before
    // it.
    QTest::newRow("editable, insert cancelled in an empty table")
        << true << 0 << "open insert cancel"
        << "0000101001";
    QTest::newRow("editable, closed while editing")
        << true << 10 << "open edit set close" << AllDisabled;
}

void TestDataAware::navigatorEnabling() {
    QFETCH(bool, modifiable);
    QFETCH(int, rowCount);
    QFETCH(QString, steps);
    QFETCH(QString, enabled);

    // The table is still closed when the navigator is connected, so the mask shows whether the
    // buttons followed every step, not just what they read on connecting.
    NavigatorOnTable fixture(rowCount, modifiable);
    run(fixture.DataSet, steps);
    QCOMPARE(enabledMask(fixture.Navigator), enabled);
}

// Goes through the chain as it is put together: a navigator alone, then with a source that has no
// data set, then with an open table, and finally after that table is destroyed.
void TestDataAware::navigatorWithoutDataSet() {
    TDataSource source;
    TDBNavigator navigator;
    QCOMPARE(enabledMask(navigator), AllDisabled);
    navigator.SetDataSource(&source);
    QCOMPARE(enabledMask(navigator), AllDisabled);

    // Held by pointer so that it can be destroyed while the source and the navigator still live.
    auto dataSet = std::make_unique<MemoryCursorDataSet>(10);
    dataSet->setModifiable(true);
    source.SetDataSet(dataSet.get());
    run(*dataSet, "open next");
    QCOMPARE(enabledMask(navigator), QStringLiteral("1111111001"));

    // A data set that goes is let go at once; the buttons follow from the event loop.
    dataSet.reset();
    navigator.Button(TNavigateBtn::nbFirst)->click(); // nothing to call, nothing to fail
    // Lets the pending notification run; the mask is compared only after that.
    QCoreApplication::processEvents();
    QCOMPARE(enabledMask(navigator), AllDisabled);
}

// The tool tip and the accessible name have to agree, so a sighted user and a screen reader user
// learn the same name for a button. The icon is checked separately, since a missing one would
// change neither text.
void TestDataAware::navigatorButtonsNamed() {
    TDBNavigator navigator;
    const QStringList names{"First",  "Prior", "Next", "Last",   "Insert",
                            "Delete", "Edit",  "Post", "Cancel", "Refresh"};
    for (int i = 0; i < TDBNavigator::ButtonCount; ++i) {
        QAbstractButton* button = navigator.Button(AllButtons[i]);
        QCOMPARE(button->toolTip(), names[i]);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), names[i]);
        QVERIFY(!button->icon().isNull());
    }
}

void TestDataAware::navigatorClicks_data() {
    QTest::addColumn<TNavigateBtn>("button");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<TDataSetState>("state");
    QTest::addColumn<int>("activeId");
    // What the click asked of the cursor or the table.
    QTest::addColumn<QStringList>("calls");

    const auto browse = TDataSetState::dsBrowse;
    // With no grid attached there is no window of rows to refill, so a move costs a single cursor
    // call. In gridKeys_data() the same move to the first row is followed by four more fetches.
    QTest::newRow("First") << TNavigateBtn::nbFirst << "+5" << browse << 1 << QStringList{"first"};
    // "+5" leads from id 1 to id 6, so one step back is id 5.
    QTest::newRow("Prior") << TNavigateBtn::nbPrior << "+5" << browse << 5 << QStringList{"prior"};
    QTest::newRow("Next") << TNavigateBtn::nbNext << "" << browse << 2 << QStringList{"next"};
    QTest::newRow("Last") << TNavigateBtn::nbLast << "" << browse << 10 << QStringList{"last"};
    // The new row has no id yet and reports 0. Nothing is logged, because an insert is sent only
    // when it is posted.
    QTest::newRow("Insert") << TNavigateBtn::nbInsert << "next" << TDataSetState::dsInsert << 0
                            << QStringList();
    // Deleting id 2 is followed by a move to the place where it was and one fetch onward, which
    // makes id 3 the active row.
    QTest::newRow("Delete") << TNavigateBtn::nbDelete << "next" << browse << 3
                            << QStringList{"delete 2", "goto 2", "next"};
    QTest::newRow("Edit") << TNavigateBtn::nbEdit << "next" << TDataSetState::dsEdit << 2
                          << QStringList();
    // The log names the row by its id and then the changed column; ID was not touched and so is
    // not listed.
    QTest::newRow("Post") << TNavigateBtn::nbPost << "next edit set" << browse << 2
                          << QStringList{"update 2 NAME"};
    QTest::newRow("Cancel") << TNavigateBtn::nbCancel << "next insert" << browse << 2
                            << QStringList();
    // A pending change is sent before the refresh instead of being lost, and the same row stays
    // active.
    QTest::newRow("Refresh posts first") << TNavigateBtn::nbRefresh << "next edit set" << browse
                                         << 2 << QStringList{"update 2 NAME"};
}

void TestDataAware::navigatorClicks() {
    QFETCH(TNavigateBtn, button);
    QFETCH(QString, steps);
    QFETCH(TDataSetState, state);
    QFETCH(int, activeId);
    QFETCH(QStringList, calls);

    NavigatorOnTable fixture(10, true);
    // Otherwise the Delete row would stop at the question box. navigatorConfirmsDelete() covers
    // the box.
    fixture.Navigator.SetConfirmDelete(false);
    run(fixture.DataSet, QStringLiteral("open ") + steps);
    // Drops the calls made by the setup steps, so that the list compared below holds the click's
    // own.
    fixture.DataSet.takeCalls();
    QTest::mouseClick(fixture.Navigator.Button(button), Qt::LeftButton);
    QCOMPARE(fixture.DataSet.calls(), calls);
    QCOMPARE(fixture.DataSet.State(), state);
    QCOMPARE(fixture.DataSet.activeId(), activeId);
}

void TestDataAware::navigatorConfirmsDelete_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("OK deletes") << QMessageBox::Ok << true;
    QTest::newRow("Cancel keeps the row") << QMessageBox::Cancel << false;
}

void TestDataAware::navigatorConfirmsDelete() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, deleted);

    NavigatorOnTable fixture(10, true);
    QVERIFY(fixture.Navigator.ConfirmDelete());
    run(fixture.DataSet, "open next");

    bool asked = false;
    // Has to be registered before the click, because the click does not return until the box has
    // been answered.
    answerNextBox([&](QMessageBox* box) {
        asked = true;
        QCOMPARE(box->text(), QStringLiteral("Delete record?"));
        QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
        box->button(answer)->click();
    });
    fixture.Navigator.Button(TNavigateBtn::nbDelete)->click();
    // The comparisons inside the lambda run only if a box appeared. Without this flag a navigator
    // that deleted without asking would pass the first data row.
    QVERIFY(asked);
    QCOMPARE(fixture.DataSet.storedRow(2) == nullptr, deleted);
    // After the deletion the next row, id 3, moves up to be the active one; a refused deletion
    // leaves id 2 active.
    QCOMPARE(fixture.DataSet.activeId(), deleted ? 3 : 2);
}

void TestDataAware::navigatorRoutesErrors_data() {
    QTest::addColumn<TNavigateBtn>("button");
    QTest::addColumn<bool>("modifiable");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("failingPost");
    QTest::addColumn<TDataSetState>("stateAfterRetry");
    QTest::addColumn<int>("idAfterRetry");

    // A failed fetch leaves the table on id 1, so the repeated Next reaches id 2. A failed post
    // leaves id 2 being edited, and the repeated Post ends the edit on that same row.
    QTest::newRow("a fetch fails")
        << TNavigateBtn::nbNext << false << "" << false << TDataSetState::dsBrowse << 2;
    QTest::newRow("a post fails") << TNavigateBtn::nbPost << true << "next edit set" << true
                                  << TDataSetState::dsBrowse << 2;
}

void TestDataAware::navigatorRoutesErrors() {
    QFETCH(TNavigateBtn, button);
    QFETCH(bool, modifiable);
    QFETCH(QString, steps);
    QFETCH(bool, failingPost);
    QFETCH(TDataSetState, stateAfterRetry);
    QFETCH(int, idAfterRetry);

    NavigatorOnTable fixture(10, modifiable);
    run(fixture.DataSet, QStringLiteral("open ") + steps);
    // Remembered because the two data rows start from different states, browsing and editing, and
    // a failure must change neither.
    const TDataSetState stateBefore = fixture.DataSet.State();
    const QString failure = QStringLiteral("Fetch failed: ü");
    if (failingPost)
        fixture.DataSet.failPost(failure);
    else
        fixture.DataSet.failFetch(1, failure);

    fixture.Navigator.Button(button)->click();
    // The exchange compares the list and empties it in one step, as cleanup() would otherwise
    // report the expected error as a fault. The "ü" shows that the text survives the trip through
    // the exception.
    QCOMPARE(std::exchange(RoutedMessages, {}), QStringList{failure});
    QCOMPARE(fixture.DataSet.State(), stateBefore);

    // The navigator goes on working once the cause is gone.
    fixture.DataSet.failPost({});
    // The button must not have been switched off by the failure, or the retry below would do
    // nothing.
    QVERIFY(fixture.Navigator.Button(button)->isEnabled());
    fixture.Navigator.Button(button)->click();
    QCOMPARE(fixture.DataSet.State(), stateAfterRetry);
    QCOMPARE(fixture.DataSet.activeId(), idAfterRetry);
}

void TestDataAware::navigatorKeyboard() {
    /// The window around the navigator; it sees the keys that the navigator leaves.
    struct Window : QWidget {
        // A key that a widget ignores goes on to its parent, so this list shows which keys the
        // navigator did not take.
        QList<int> Keys;
        void keyPressEvent(QKeyEvent* event) override { Keys << event->key(); }
    } window;
    // Declared after the window, so the navigator is destroyed first and takes itself out of the
    // window. The window would otherwise try to delete a child that was not allocated by itself.
    NavigatorOnTable fixture(10, true);
    fixture.Navigator.setParent(&window);
    fixture.Navigator.SetConfirmDelete(false);
    run(fixture.DataSet, "open next");
    fixture.DataSet.takeCalls();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    fixture.Navigator.setFocus();

    // Left stops at the first button; Right moves on; Space presses the focused button.
    QTest::keyClick(&fixture.Navigator, Qt::Key_Left);
    // The keyboard's button starts at First, where Left has no effect. Two moves to the right pass
    // Prior and reach Next, and Space then takes the table from id 2 to id 3.
    QTest::keyClick(&fixture.Navigator, Qt::Key_Right);
    QTest::keyClick(&fixture.Navigator, Qt::Key_Right);
    QTest::keyClick(&fixture.Navigator, Qt::Key_Space);
    QCOMPARE(fixture.DataSet.activeId(), 3);
    QVERIFY(window.Keys.isEmpty());

    QTest::keyClick(&fixture.Navigator, Qt::Key_Return);
    QCOMPARE(window.Keys, QList<int>{Qt::Key_Return});
    // The single "next" comes from Space, so Return reached the window without pressing a button.
    QCOMPARE(fixture.DataSet.takeCalls(), QStringList{"next"});

    // A click moves the keyboard's button as well: from Edit, Left is Delete.
    QTest::mouseClick(fixture.Navigator.Button(TNavigateBtn::nbEdit), Qt::LeftButton);
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsEdit);
    fixture.Navigator.setFocus();
    QTest::keyClick(&fixture.Navigator, Qt::Key_Left);
    QTest::keyClick(&fixture.Navigator, Qt::Key_Space);
    // Just the first call is compared, because the fetches that find the new active row follow it.
    // The edit begun by the click changed nothing, so no update comes before the deletion.
    QCOMPARE(fixture.DataSet.calls().value(0), QStringLiteral("delete 3"));
    QVERIFY(!fixture.DataSet.storedRow(3));
}

// The pixels left over by the division have to go somewhere: 273 gives seven buttons of 27 and
// three of 28, and 37 gives three of 3 and seven of 4. At width 0 every button has width 0.
void TestDataAware::navigatorButtonsShareWidth_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("design width") << 270;
    QTest::newRow("not a multiple of ten") << 273;
    QTest::newRow("narrower than the buttons want") << 37;
    QTest::newRow("nothing") << 0;
}

void TestDataAware::navigatorButtonsShareWidth() {
    QFETCH(int, width);
    QWidget window;
    TDBNavigator navigator(&window);
    navigator.setGeometry(0, 0, width, 25);
    window.resize(300, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(navigator.width(), width);
    int left = 0;
    // Each button has to start where the one before it ended, so gaps and overlaps both fail. The
    // sum compared after the loop shows that the last button ends at the navigator's right edge.
    for (TNavigateBtn index : AllButtons) {
        const QRect button = navigator.Button(index)->geometry();
        QCOMPARE(button.left(), left);
        QCOMPARE(button.height(), 25);
        QVERIFY(button.width() == width / 10 || button.width() == width / 10 + 1);
        left += button.width();
    }
    QCOMPARE(left, width);
}

// Every row starts on id 2 of a table with 100 rows. "before" and "after" are button names without
// the "nb" prefix of the object names.
void TestDataAware::navigatorLeavesFocusInGrid_data() {
    QTest::addColumn<QString>("before"); // the button clicked before typing; none when empty
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after"); // the button clicked after typing
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("shown"); // the current row's NAME afterwards

    // The posted row becomes id 101, the first one free after the 100 rows.
    QTest::newRow("Insert, typing, Post") << "Insert"
                                          << "new"
                                          << "Post" << QStringList{"insert 101 NAME"} << "new";
    QTest::newRow("Edit, typing, Post") << "Edit"
                                        << "Zed"
                                        << "Post" << QStringList{"update 2 NAME"} << "Zed";
    // Next moves from id 2 to id 3 before the typing starts, so the update is for 3.
    QTest::newRow("Next, typing, Post") << "Next"
                                        << "Zed"
                                        << "Post" << QStringList{"update 3 NAME"} << "Zed";
    // The text is still in the open editor when Cancel is clicked; nothing may be sent, and the
    // cell has to show the stored name again.
    QTest::newRow("typing, Cancel") << ""
                                    << "Zed"
                                    << "Cancel" << QStringList() << "row 2";
}

void TestDataAware::navigatorLeavesFocusInGrid() {
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(QStringList, sent);
    QFETCH(QString, shown);

    QWidget window;
    // Declared after the window and so destroyed before it: the grid becomes a child of the window
    // below and has to leave it first.
    GridOnTable fixture(true);
    TDBNavigator navigator(&window);
    navigator.SetDataSource(&fixture.Source);
    navigator.setGeometry(0, 0, 270, 25);
    // Sized and opened while the grid is still a window of its own; only then is it moved into the
    // common window.
    QVERIFY(fixture.showAndOpen("+1"));
    fixture.Grid.setParent(&window);
    fixture.Grid.move(0, 30);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    fixture.DataSet.takeCalls();
    // A failed check in here returns only from the lambda, and the test goes on with the failure
    // recorded.
    const auto click = [&navigator](const QString& name) {
        if (name.isEmpty())
            return;
        QAbstractButton* button =
            navigator.findChild<QAbstractButton*>(QStringLiteral("nb") + name);
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // Where the user works: the grid, or the editor open in it.
    const auto focusInGrid = [&fixture]() {
        // An open editor is a descendant of the grid and has the focus in its place, so both cases
        // count.
        const QWidget* focused = QApplication::focusWidget();
        return focused && (focused == &fixture.Grid || fixture.Grid.isAncestorOf(focused));
    };

    fixture.clickRow(1);
    QVERIFY(focusInGrid());
    click(before);
    QVERIFY(focusInGrid());
    // Each key goes where the focus is, as typing sends it: the first opens the editor.
    for (const QChar key : typed)
        QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    QVERIFY(openEditor(fixture));
    click(after);
    QVERIFY(focusInGrid());
    QCoreApplication::processEvents();
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsBrowse);
    // Moves and fetches are left out of the comparison; the calls that change the table are what
    // matters here.
    QCOMPARE(fixture.DataSet.calls().filter(QRegularExpression("update|insert")), sent);
    QCOMPARE(fixture.shownText(fixture.Grid.currentIndex().row(), 1), shown);
}

// ---------------------------------------------------------------------------------------------
// The grid

void TestDataAware::gridColumnsFollowDataSet() {
    // Takes one grid through the life of its source: no data set, a closed one, an open one,
    // closed again, replaced by another, and that one destroyed.
    MemoryCursorDataSet dataSet(3);
    TDataSource source;
    TDBGrid grid;
    grid.SetDataSource(&source);
    QCOMPARE(grid.model()->columnCount(), 0);

    source.SetDataSet(&dataSet);
    QCOMPARE(grid.model()->columnCount(), 0);
    QCOMPARE(grid.model()->rowCount(), 0);

    dataSet.Open();
    QCOMPARE(grid.model()->columnCount(), 2);
    // Rules out that the comparison below passes with zero on both sides.
    QVERIFY(dataSet.RecordCount() > 0);
    QCOMPARE(grid.model()->rowCount(), dataSet.RecordCount());
    for (int column = 0; column < 2; ++column)
        QCOMPARE(grid.model()->headerData(column, Qt::Horizontal).toString(),
                 FieldNames.at(column));

    dataSet.Close();
    QCOMPARE(grid.model()->columnCount(), 0);
    QCOMPARE(grid.model()->rowCount(), 0);

    // Another data set's rows replace these, and a data set that goes takes them along.
    auto other = std::make_unique<MemoryCursorDataSet>(1);
    other->Open();
    // This data set is already open when it is attached, so the grid has to read its columns and
    // rows on connecting, with no opening to be told of.
    source.SetDataSet(other.get());
    QCOMPARE(grid.model()->columnCount(), 2);
    QCOMPARE(grid.model()->rowCount(), 1);
    other.reset();
    // The grid hears of the destroyed data set from the event loop, as the navigator does.
    QCoreApplication::processEvents();
    QCOMPARE(grid.model()->columnCount(), 0);
    QCOMPARE(grid.model()->rowCount(), 0);
}

void TestDataAware::gridLook() {
    GridOnTable fixture;
    QVERIFY(fixture.showAndOpen());
    const TDBGrid& grid = fixture.Grid;

    QVERIFY(grid.horizontalHeader()->isVisible());
    QVERIFY(grid.showGrid());
    QVERIFY(grid.tabKeyNavigation());
    const QFontMetrics titleMetrics(grid.horizontalHeader()->font());
    for (int column = 0; column < 2; ++column) {
        QCOMPARE(grid.horizontalHeader()->sectionResizeMode(column), QHeaderView::Interactive);
        // Strictly wider than the title, so that the title shows whole with some margin.
        QVERIFY(grid.columnWidth(column) > titleMetrics.horizontalAdvance(FieldNames[column]));
    }
    // The row indicator is a narrow column of its own, without row numbers.
    QVERIFY(grid.verticalHeader()->isVisible());
    QVERIFY(grid.verticalHeader()->width() > 0);
    QVERIFY(grid.verticalHeader()->width() <= 14);
    // The view holds just the rows of the window, so its own scroll bar could tell nothing about
    // the place in the table. The grid's row scroll bar is shown in its stead.
    QVERIFY(!grid.verticalScrollBar()->isVisible());
    QVERIFY(grid.RowScrollBar()->isVisible());
}

void TestDataAware::gridRowIndicator() {
    GridOnTable fixture(true);
    QVERIFY(fixture.showAndOpen("+2"));

    // Only the active row is marked, with a mark of its own for each state.
    QStringList marks;
    // Each entry goes on from the state the one before left: browsing, then editing, then, after a
    // cancel, inserting. The active row is window row 2 throughout, as the new row takes the place
    // of the one it is inserted before.
    for (const char* steps : {"", "edit", "cancel insert"}) {
        run(fixture.DataSet, QString::fromLatin1(steps));
        const int active = fixture.DataSet.ActiveRecord();
        QCOMPARE(active, 2);
        for (int row = 0; row < fixture.model().rowCount(); ++row)
            QCOMPARE(fixture.rowMark(row).isEmpty(), row != active);
        // Compares with the marks seen so far, so two states sharing a mark fail. The steps are
        // printed with the failure.
        QVERIFY2(!marks.contains(fixture.rowMark(active)), steps);
        marks << fixture.rowMark(active);
    }

    // The mark follows the active row.
    run(fixture.DataSet, "cancel");
    fixture.press(Qt::Key_Down);
    // The first mark collected is the one for browsing, which has to appear on row 3 once the
    // active row has moved there.
    QCOMPARE(fixture.rowMark(3), marks.first());
    QVERIFY(fixture.rowMark(2).isEmpty());
}

void TestDataAware::gridShowsRowsThatFit_data() {
    QTest::addColumn<QSize>("size");

    QTest::newRow("tall") << QSize(320, 400);
    QTest::newRow("short") << QSize(320, 110);
    QTest::newRow("narrow, with a horizontal scroll bar") << QSize(90, 240);
    QTest::newRow("no room for a whole row") << QSize(320, 20);
}

void TestDataAware::gridShowsRowsThatFit() {
    QFETCH(QSize, size);

    GridOnTable fixture;
    QVERIFY(fixture.showAndOpen("+2"));
    const TDBGrid& grid = fixture.Grid;
    const MemoryCursorDataSet& dataSet = fixture.DataSet;

    // The second size brings the grid back to a common one, so that every data row tests a change
    // in both directions and the small sizes have to recover.
    for (const QSize& to : {size, QSize(320, 300)}) {
        fixture.Grid.resize(to);
        QCoreApplication::processEvents();
        const int rows = fixture.model().rowCount();
        QCOMPARE(dataSet.BufferCount(), rows);
        QCOMPARE(dataSet.RecordCount(), rows);
        // Every row shown is whole, and there is no room for one more; a grid with room for
        // none still shows the active row.
        const int height = grid.viewport()->height();
        // The lower edge of the last row. With rows 20 high and a viewport of 110, five rows end
        // at 100: that fits, and a sixth would end at 120, which does not.
        const int bottom = grid.rowViewportPosition(rows - 1) + grid.rowHeight(rows - 1);
        // A single row may be cut off, because the grid keeps the active row even where there is
        // no room for it.
        if (rows > 1)
            QVERIFY(bottom <= height);
        QVERIFY(bottom + grid.rowHeight(rows - 1) > height);
        // The active row stays where it was in the table.
        QCOMPARE(dataSet.activeId(), 3);
        // Resizing fetches or drops rows, so the cell texts are compared again and not just the
        // counts.
        compareGridWithWindow(fixture);
    }
}

void TestDataAware::gridKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("activeId");
    QTest::addColumn<int>("topId");
    QTest::addColumn<int>("toColumn");
    QTest::addColumn<QStringList>("calls");

    // Five rows fit; moves inside the window fetch nothing, and the current cell keeps its
    // column.
    const int none = Qt::NoModifier;
    const int control = Qt::ControlModifier;
    // The columns are: key, modifiers, setup steps, starting column, then the expected active id,
    // top id of the window and column, and the cursor calls.
    QTest::newRow("Down") << int(Qt::Key_Down) << none << "" << 1 << 2 << 1 << 1 << QStringList();
    // Id 6 is the one row not yet in the window, so a single fetch brings it in and the window
    // becomes 2 to 6.
    QTest::newRow("Down on the bottom row")
        << int(Qt::Key_Down) << none << "+4" << 1 << 6 << 2 << 1 << QStringList{"next"};
    QTest::newRow("Down on the last row")
        << int(Qt::Key_Down) << none << "last" << 1 << 100 << 96 << 1 << QStringList();
    QTest::newRow("Up") << int(Qt::Key_Up) << none << "+2" << 1 << 2 << 1 << 1 << QStringList();
    // "last -4" puts the active row on id 96, the top of the window 96 to 100. That window was
    // filled backward, so the cursor already stands at its top and one "prior" is enough.
    QTest::newRow("Up on the top row")
        << int(Qt::Key_Up) << none << "last -4" << 1 << 95 << 95 << 1 << QStringList{"prior"};
    QTest::newRow("Up on the first row")
        << int(Qt::Key_Up) << none << "" << 1 << 1 << 1 << 1 << QStringList();
    // A page is five rows: from id 1 to id 6. Four of them are in the window already, so just one
    // row is fetched and the window moves by one.
    QTest::newRow("PgDn") << int(Qt::Key_PageDown) << none << "" << 1 << 6 << 2 << 1
                          << QStringList{"next"};
    // "+10" gives the window 7 to 11 with id 11 active. Five rows up is id 6; the cursor stands at
    // the bottom after moving forward, so it is first placed on 7 and then fetches the one before.
    QTest::newRow("PgUp") << int(Qt::Key_PageUp) << none << "+10" << 1 << 6 << 6 << 1
                          << QStringList{"goto 7", "prior"};
    // The last row is fetched directly, and four more backward fill the window with 96 to 100.
    // Rows 6 to 95 are never read.
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << control << "" << 1 << 100 << 96 << 1
                              << QStringList{"last"} + repeated("prior", 4);
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << control << "last" << 1 << 1 << 1 << 1
                               << QStringList{"first"} + repeated("next", 4);
    QTest::newRow("Home: first cell of the row")
        << int(Qt::Key_Home) << none << "+3" << 1 << 4 << 1 << 0 << QStringList();

    // Tab goes from cell to cell, past a row's last cell on to the next row of the table.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "+1" << 0 << 2 << 1 << 1 << QStringList();
    // From the last cell of id 2 the current cell moves to the first cell of id 3, still inside
    // the window, so nothing is fetched.
    QTest::newRow("Tab from a row's last cell")
        << int(Qt::Key_Tab) << none << "+1" << 1 << 3 << 1 << 0 << QStringList();
    QTest::newRow("Tab from the bottom row's last cell")
        << int(Qt::Key_Tab) << none << "+4" << 1 << 6 << 2 << 0 << QStringList{"next"};
    QTest::newRow("Tab from the table's last cell")
        << int(Qt::Key_Tab) << none << "last" << 1 << 100 << 96 << 1 << QStringList();
    // Shift+Tab arrives as Key_Backtab. It leaves id 96 for the last cell of id 95, which has to
    // be fetched.
    QTest::newRow("Shift+Tab from the top row's first cell")
        << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "last -4" << 0 << 95 << 95 << 1
        << QStringList{"prior"};
    QTest::newRow("Shift+Tab from the table's first cell")
        << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "" << 0 << 1 << 1 << 0
        << QStringList();
}

void TestDataAware::gridKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, steps);
    QFETCH(int, column);
    QFETCH(int, activeId);
    QFETCH(int, topId);
    QFETCH(int, toColumn);
    QFETCH(QStringList, calls);

    GridOnTable fixture;
    QVERIFY(fixture.showAndOpen(steps));
    // Sets the starting column and stays on the active row; the comparison after it makes sure
    // that this alone caused no cursor call.
    fixture.Grid.setCurrentIndex(fixture.model().index(fixture.DataSet.ActiveRecord(), column));
    QCOMPARE(fixture.DataSet.calls(), QStringList());
    fixture.press(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(fixture.DataSet.calls(), calls);
    QCOMPARE(fixture.DataSet.activeId(), activeId);
    // value(0) gives 0 for an empty window, which fails the comparison instead of reading past the
    // end.
    QCOMPARE(fixture.DataSet.windowIds().value(0), topId);
    QCOMPARE(fixture.Grid.currentIndex().column(), toColumn);
    compareGridWithWindow(fixture);
}

void TestDataAware::gridFollowsCellSideways_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("right") << int(Qt::Key_Right) << int(Qt::NoModifier) << 0 << 1;
    QTest::newRow("tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 0 << 1;
    QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier) << 1 << 0;
    QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 1 << 0;
}

// The current cell has to be scrolled into view sideways as well, whichever key moved it.
void TestDataAware::gridFollowsCellSideways() {
    // Columns wider than the grid: only one shows at a time.
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, from);
    QFETCH(int, to);
    GridOnTable fixture;
    QVERIFY(fixture.showAndOpen());
    // Each column fits the viewport by itself and two do not: with a viewport of 300 they are 290
    // each, 580 together.
    const int wide = fixture.Grid.viewport()->width() - 10;
    fixture.Grid.setColumnWidth(0, wide);
    fixture.Grid.setColumnWidth(1, wide);
    // The scroll range follows the new widths from the event loop.
    QCoreApplication::processEvents();
    fixture.Grid.setCurrentIndex(fixture.model().index(0, from));
    const auto shownWhole = [&](int column) {
        const int left = fixture.Grid.columnViewportPosition(column);
        return left >= 0 &&
               left + fixture.Grid.columnWidth(column) <= fixture.Grid.viewport()->width();
    };
    // Checks that the starting column is in view, so that the scrolling seen afterwards comes from
    // the key.
    QVERIFY(shownWhole(from));
    fixture.press(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(fixture.Grid.currentIndex().column(), to);
    QVERIFY(shownWhole(to));
    // Shows that the view really scrolled, and that both columns did not simply fit.
    QVERIFY(!shownWhole(from));
}

void TestDataAware::gridWheel_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("notches"); // away from the user: toward the first row
    QTest::addColumn<int>("fromId");

    QTest::newRow("a notch toward the end") << "" << -1 << 1;
    QTest::newRow("two notches toward the end") << "" << -2 << 1;
    QTest::newRow("a notch toward the start") << "+20" << 1 << 21;
    QTest::newRow("toward the start on the first row") << "" << 1 << 1;
}

void TestDataAware::gridWheel() {
    QFETCH(QString, steps);
    QFETCH(int, notches);
    QFETCH(int, fromId);

    GridOnTable fixture;
    QVERIFY(fixture.showAndOpen(steps));
    QCOMPARE(fixture.DataSet.activeId(), fromId);
    fixture.turnWheel(notches);
    // The distance follows the system's setting of lines for each notch. With 3 lines, one notch
    // toward the end goes from id 1 to 1 + 3 = 4, and one toward the start from 21 to 18; on id 1
    // the result -2 is raised to 1.
    const int rows = notches * QApplication::wheelScrollLines();
    QCOMPARE(fixture.DataSet.activeId(), qMax(fromId - rows, 1));
    compareGridWithWindow(fixture);
}

void TestDataAware::gridClickMovesToRow_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("activeId");

    QTest::newRow("a row below") << "" << 3 << 4;
    QTest::newRow("a row above") << "+4" << 0 << 1;
    // After "+10" the window holds 7 to 11, so its row 1 is id 8.
    QTest::newRow("in a window further on") << "+10" << 1 << 8;
    QTest::newRow("the active row") << "+2" << 2 << 3;
}

void TestDataAware::gridClickMovesToRow() {
    QFETCH(QString, steps);
    QFETCH(int, row);
    QFETCH(int, activeId);

    GridOnTable fixture;
    QVERIFY(fixture.showAndOpen(steps));
    const QList<int> window = fixture.DataSet.windowIds();
    fixture.clickRow(row);
    QCOMPARE(fixture.DataSet.activeId(), activeId);
    QCOMPARE(fixture.DataSet.ActiveRecord(), row);
    // A click moves the active row inside the window; the window itself stays where it is, and no
    // row is fetched.
    QCOMPARE(fixture.DataSet.windowIds(), window);
    QCOMPARE(fixture.DataSet.calls(), QStringList());
    QVERIFY(!fixture.rowMark(row).isEmpty());
    compareGridWithWindow(fixture);
}

void TestDataAware::scrollBarTellsPosition_data() {
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("position");

    // The bar tells three places apart: top, middle and bottom. They follow whether a move has hit
    // an end, since the number of rows is not used for the position.
    QTest::newRow("opened") << 100 << "" << TDBScrollBar::Top;
    QTest::newRow("next") << 100 << "next" << TDBScrollBar::Middle;
    QTest::newRow("last") << 100 << "last" << TDBScrollBar::Bottom;
    // One row back from the last is enough to leave the bottom.
    QTest::newRow("back from the last") << 100 << "last prior" << TDBScrollBar::Middle;
    QTest::newRow("first again") << 100 << "last first" << TDBScrollBar::Top;
    QTest::newRow("moved past the end") << 100 << "+200" << TDBScrollBar::Bottom;
    QTest::newRow("moved before the start") << 100 << "+20 -30" << TDBScrollBar::Top;
    // The single row is still the active one, but the failed move beyond it marks the end of the
    // table, and the bar shows that.
    QTest::newRow("one row, moved to its end") << 1 << "next" << TDBScrollBar::Bottom;
    QTest::newRow("no rows") << 0 << "" << TDBScrollBar::Top;
}

void TestDataAware::scrollBarTellsPosition() {
    QFETCH(int, rowCount);
    QFETCH(QString, steps);
    QFETCH(int, position);

    // Built by hand instead of with the grid fixture, since that one has a fixed 100 rows and
    // these rows need 0 and 1 as well.
    Table table(rowCount, false);
    TDBGrid grid;
    grid.SetDataSource(&table.Source);
    QVERIFY(showWithRoomFor(grid, GridOnTable::VisibleRows));
    // Each step moves from where the one before left the bar.
    run(table.DataSet, QStringLiteral("open ") + steps);
    TDBScrollBar* bar = grid.RowScrollBar();
    // sliderPosition() is where the handle is drawn and value() is what the bar reports; the two
    // can differ during a drag, so both are compared.
    QCOMPARE(bar->sliderPosition(), position);
    QCOMPARE(bar->value(), position);
    QCOMPARE(bar->isEnabled(), rowCount > 0);
    // What a screen reader says of it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(accessible && accessible->valueInterface());
    QCOMPARE(accessible->valueInterface()->currentValue(), QVariant(position));

    table.DataSet.Close();
    // A closed table gives a disabled bar at the top, wherever the bar was before.
    QCOMPARE(bar->value(), int(TDBScrollBar::Top));
    QVERIFY(!bar->isEnabled());
}

void TestDataAware::scrollBarActions_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("dragTo"); // -1: no drag
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("activeId");
    QTest::addColumn<int>("position");

    using Bar = QAbstractSlider;
    const int none = Bar::SliderNoAction;
    QTest::newRow("arrow down") << int(Bar::SliderSingleStepAdd) << -1 << "" << 2
                                << TDBScrollBar::Middle;
    QTest::newRow("arrow up") << int(Bar::SliderSingleStepSub) << -1 << "+10" << 10
                              << TDBScrollBar::Middle;
    // A page moves the active row by the five rows shown: from id 1 to 6, and in the next row from
    // 11 back to 6.
    QTest::newRow("a page down") << int(Bar::SliderPageStepAdd) << -1 << "" << 6
                                 << TDBScrollBar::Middle;
    QTest::newRow("a page up") << int(Bar::SliderPageStepSub) << -1 << "+10" << 6
                               << TDBScrollBar::Middle;
    // Starting on id 4, a page up would pass the beginning. It stops at id 1, and the bar shows
    // the top.
    QTest::newRow("a page up to the start")
        << int(Bar::SliderPageStepSub) << -1 << "+3" << 1 << TDBScrollBar::Top;
    QTest::newRow("to the top") << int(Bar::SliderToMinimum) << -1 << "+10" << 1
                                << TDBScrollBar::Top;
    QTest::newRow("to the bottom")
        << int(Bar::SliderToMaximum) << -1 << "" << 100 << TDBScrollBar::Bottom;
    QTest::newRow("dragged to the bottom")
        << none << int(TDBScrollBar::Bottom) << "" << 100 << TDBScrollBar::Bottom;
    QTest::newRow("dragged to the top")
        << none << int(TDBScrollBar::Top) << "+10" << 1 << TDBScrollBar::Top;
    // A place between the ends stands for no particular row, so the active row stays on id 11 and
    // the handle goes back to the middle.
    QTest::newRow("dragged and let go between the ends")
        << none << int(TDBScrollBar::Middle + 1) << "+10" << 11 << TDBScrollBar::Middle;
}

void TestDataAware::scrollBarActions() {
    QFETCH(int, action);
    QFETCH(int, dragTo);
    QFETCH(QString, steps);
    QFETCH(int, activeId);
    QFETCH(int, position);

    GridOnTable fixture;
    QVERIFY(fixture.showAndOpen(steps));
    TDBScrollBar* bar = fixture.Grid.RowScrollBar();
    if (dragTo >= 0) {
        // Press, move and release, in the order a real drag has. The release matters, as that is
        // when a handle let go between the ends has to go back.
        bar->setSliderDown(true);
        bar->setSliderPosition(dragTo);
        bar->setSliderDown(false);
    } else {
        bar->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
    }
    QCOMPARE(fixture.DataSet.activeId(), activeId);
    QCOMPARE(bar->sliderPosition(), position);
    QCOMPARE(bar->value(), position);
    // An end is fetched from that end, never reached by walking the table.
    QVERIFY(fixture.DataSet.calls().size() <= GridOnTable::VisibleRows);
    compareGridWithWindow(fixture);
}

void TestDataAware::gridTypingChangesNothingReadOnly() {
    GridOnTable fixture;
    QVERIFY(fixture.showAndOpen("+1"));
    const QList<int> window = fixture.DataSet.windowIds();

    // Letters and digits that a search would find further down, in both columns.
    for (int column = 0; column < 2; ++column) {
        // Row 1 is the active row, id 2, so setting the current cell changes just the column.
        fixture.Grid.setCurrentIndex(fixture.model().index(1, column));
        QTest::keyClicks(&fixture.Grid, column == 0 ? "4" : "row 4");
        // An editor would be a child of the viewport.
        const QList<QWidget*> editors =
            fixture.Grid.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Hidden children may exist; a visible one would mean that the key had opened an editor.
        for (const QWidget* editor : editors)
            QVERIFY(!editor->isVisible());
        QCOMPARE(fixture.Grid.currentIndex(), fixture.model().index(1, column));
        QCOMPARE(fixture.DataSet.activeId(), 2);
        QCOMPARE(fixture.DataSet.State(), TDataSetState::dsBrowse);
        QCOMPARE(fixture.DataSet.windowIds(), window);
        QCOMPARE(fixture.DataSet.calls(), QStringList());
        compareGridWithWindow(fixture);
    }
}

void TestDataAware::gridTypingReachesDataSet() {
    GridOnTable fixture(true);
    QVERIFY(fixture.showAndOpen("+1"));
    fixture.Grid.setFocus();
    fixture.Grid.setCurrentIndex(fixture.model().index(1, 1));
    // The first key opens the editor, the rest are typed into it.
    QTest::keyClick(&fixture.Grid, 'Z');
    // Opening the editor moves the focus to it, so the focus widget is the editor unless it is
    // still the grid.
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != &fixture.Grid);
    QTest::keyClicks(editor, "ed");
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits an editor from the event loop.
    QCoreApplication::processEvents();
    // Return hands the text to the data set but does not post the row: it stays in editing and the
    // field is marked as modified.
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsEdit);
    QVERIFY(fixture.DataSet.FieldModified(1));
    QCOMPARE(fixture.shownText(1, 1), QStringLiteral("Zed"));
    QVERIFY(RoutedMessages.isEmpty());

    // A data set that refuses the value: the error box says why, and the cell shows the data
    // set's value again instead of keeping what was typed as if it had been taken.
    fixture.DataSet.Cancel();
    fixture.DataSet.setModifiable(false);
    const QString before = fixture.shownText(1, 1);
    // Calls the model directly, because a grid over a read-only table opens no editor that could
    // deliver the text.
    QVERIFY(!fixture.model().setData(fixture.model().index(1, 1), QStringLiteral("Lost")));
    QCOMPARE(RoutedMessages, QStringList{QStringLiteral("Cannot modify a read-only dataset")});
    // Emptied at once, as cleanup() would count the expected message as a fault.
    RoutedMessages.clear();
    QCOMPARE(fixture.shownText(1, 1), before);
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsBrowse);
}

void TestDataAware::gridChangeKeys_data() {
    QTest::addColumn<bool>("modifiable");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("key");
    QTest::addColumn<TDataSetState>("state");
    QTest::addColumn<QList<int>>("ids"); // the window afterwards; 0 for a new row
    QTest::addColumn<int>("activeRow");
    QTest::addColumn<QString>("mark"); // the active row's indicator

    const auto browse = TDataSetState::dsBrowse;
    const auto insert = TDataSetState::dsInsert;
    // The indicator of the active row while browsing. The rows below expect "*" for a new row.
    const QString active = QStringLiteral("\u25B6");
    // The new row, listed as 0, takes window row 2 before id 3. The five rows held before it stay,
    // so the list has six entries.
    QTest::newRow("Insert: a new row before the current one")
        << true << "+2" << int(Qt::Key_Insert) << insert << QList<int>{1, 2, 0, 3, 4, 5} << 2
        << "*";
    QTest::newRow("Insert, read-only")
        << false << "+2" << int(Qt::Key_Insert) << browse << range(1, 5) << 2 << active;
    // The appended row becomes the last of five, so id 96 leaves the window at the top.
    QTest::newRow("Down on the last row appends") << true << "last" << int(Qt::Key_Down) << insert
                                                  << QList<int>{97, 98, 99, 100, 0} << 4 << "*";
    QTest::newRow("Down on the last row, read-only")
        << false << "last" << int(Qt::Key_Down) << browse << range(96, 100) << 4 << active;
    // An empty new row at the end must not lead to another one; pressing Down again changes
    // nothing.
    QTest::newRow("Down on an untouched new row at the end stays")
        << true << "last append" << int(Qt::Key_Down) << insert << QList<int>{97, 98, 99, 100, 0}
        << 4 << "*";
    // "set" has changed the row, and Esc brings the table back to browsing without sending
    // anything, so the ids are as before.
    QTest::newRow("Esc cancels the row's changes")
        << true << "+2 edit set" << int(Qt::Key_Escape) << browse << range(1, 5) << 2 << active;
    QTest::newRow("Esc drops a new row")
        << true << "+2 insert" << int(Qt::Key_Escape) << browse << range(1, 5) << 2 << active;
}

void TestDataAware::gridChangeKeys() {
    QFETCH(bool, modifiable);
    QFETCH(QString, steps);
    QFETCH(int, key);
    QFETCH(TDataSetState, state);
    QFETCH(QList<int>, ids);
    QFETCH(int, activeRow);
    QFETCH(QString, mark);

    GridOnTable fixture(modifiable);
    QVERIFY(fixture.showAndOpen(steps));
    fixture.press(key);
    QCOMPARE(fixture.DataSet.State(), state);
    QCOMPARE(fixture.DataSet.windowIds(), ids);
    QCOMPARE(fixture.DataSet.ActiveRecord(), activeRow);
    QCOMPARE(fixture.rowMark(activeRow), mark);
    // The view's current cell and the data set's active row are kept separately, so both have to
    // arrive at the same row.
    QCOMPARE(fixture.Grid.currentIndex().row(), activeRow);
    // Nothing was sent, and the table holds its rows unchanged.
    QVERIFY(
        !fixture.DataSet.calls().join(' ').contains(QRegularExpression("update|insert|delete")));
    // Id 3 is the row the editing and inserting cases start from; its stored name shows that
    // nothing was written.
    QCOMPARE(fixture.DataSet.storedRow(3)->Name, QStringLiteral("row 3"));
}

void TestDataAware::gridDeleteKeyAsks_data() {
    QTest::addColumn<bool>("modifiable");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("OK deletes") << true << QMessageBox::Ok << true;
    QTest::newRow("Cancel keeps the row") << true << QMessageBox::Cancel << false;
    QTest::newRow("read-only: no question") << false << QMessageBox::NoButton << false;
}

void TestDataAware::gridDeleteKeyAsks() {
    QFETCH(bool, modifiable);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, deleted);

    GridOnTable fixture(modifiable);
    QVERIFY(fixture.showAndOpen("+1"));
    // Collects any box the test does not expect. In the read-only case that would be the question
    // itself.
    testsupport::MessageBoxCatcher unexpected;
    bool asked = false;
    // Registered only where a box is to come; in the read-only case there would be none to answer.
    if (modifiable) {
        answerNextBox([&](QMessageBox* box) {
            asked = true;
            QCOMPARE(box->text(), QStringLiteral("Delete record?"));
            QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
            box->button(answer)->click();
        });
    }
    fixture.press(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(asked, modifiable);
    QCOMPARE(unexpected.texts(), QStringList());
    // storedRow() gives null for an id the table no longer holds, which tells a real deletion from
    // a row merely gone from view.
    QCOMPARE(fixture.DataSet.storedRow(2) == nullptr, deleted);
    QCOMPARE(fixture.DataSet.activeId(), deleted ? 3 : 2);
    compareGridWithWindow(fixture);
}

void TestDataAware::gridTypedTextPosted_data() {
    // A "\b" in the text stands for the Backspace key and is not typed as a character.
    QTest::addColumn<QString>("typed");
    // down, post (the navigator's), esc, esc twice, away (the focus to another control)
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<TDataSetState>("state");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("shown"); // the cell typed into, on the row typed into

    const auto browse = TDataSetState::dsBrowse;
    const auto edit = TDataSetState::dsEdit;
    // The two spaces and the quotes have to arrive unchanged, neither trimmed nor escaped in what
    // is stored.
    QTest::newRow("moving posts the typed text")
        << "Zed  'x'"
        << "down" << false << browse << QStringList{"update 2 NAME"} << "Zed  'x'";
    QTest::newRow("navigator Post posts the text still in the editor")
        << "Zed"
        << "post" << false << browse << QStringList{"update 2 NAME"} << "Zed";
    // Editing of the row began as the editor opened, so the first Esc takes back the cell's text
    // and leaves the row in editing. The second Esc, in the next row, ends that too.
    QTest::newRow("Esc in the editor undoes the cell")
        << "Zed"
        << "esc" << false << edit << QStringList() << "row 2";
    QTest::newRow("Esc on the unchanged cell undoes the row")
        << "Zed"
        << "esc esc" << false << browse << QStringList() << "row 2";
    QTest::newRow("leaving the grid keeps the change unposted")
        << "Zed"
        << "away" << false << edit << QStringList() << "Zed";
    // One character typed and removed leaves an empty text, which is a change from "row 2" and is
    // sent as an update.
    QTest::newRow("emptied text is posted as empty text")
        << "x\b"
        << "down" << false << browse << QStringList{"update 2 NAME"} << "";
    QTest::newRow("a new row is posted with its text")
        << "new"
        << "post" << true << browse << QStringList{"insert 101 NAME"} << "new";
    QTest::newRow("leaving the grid keeps a new row with text")
        << "new"
        << "away" << true << TDataSetState::dsInsert << QStringList() << "new";
    // Nothing was typed, so the new row disappears when the focus goes. Window row 1 then shows id
    // 2 again, the row it had been inserted before.
    QTest::newRow("leaving the grid drops an untouched new row")
        << ""
        << "away" << true << browse << QStringList() << "row 2";
}

void TestDataAware::gridTypedTextPosted() {
    QFETCH(QString, typed);
    QFETCH(QString, then);
    QFETCH(bool, inserting);
    QFETCH(TDataSetState, state);
    QFETCH(QStringList, sent);
    QFETCH(QString, shown);

    // Declared first, so that the grid leaves the window before the window goes.
    QWidget window;
    QLineEdit other(&window);
    GridOnTable fixture(true);
    TDBNavigator navigator;
    navigator.SetDataSource(&fixture.Source);
    // The active row is window row 1 either way: id 2 itself, or the new row placed before it.
    QVERIFY(fixture.showAndOpen(inserting ? "+1 insert" : "+1"));
    fixture.Grid.setParent(&window);
    fixture.Grid.move(0, 30);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    fixture.DataSet.takeCalls();

    if (!typed.isEmpty()) {
        // left() gives the whole text when there is no "\b", as indexOf() is then -1. For "x\b" it
        // gives "x", and the Backspace follows as a key of its own.
        QLineEdit* editor = typeInto(fixture, 1, 1, typed.left(typed.indexOf('\b')));
        QVERIFY(editor);
        if (typed.contains('\b'))
            QTest::keyClick(editor, Qt::Key_Backspace);
        // Editing starts as the editor opens.
        QCOMPARE(fixture.rowMark(1), QString(inserting ? "*" : "I"));
        // Post is available while the text is still in the editor, with nothing committed yet;
        // "post" in the steps below depends on that.
        QVERIFY(navigator.Button(TNavigateBtn::nbPost)->isEnabled());
        QVERIFY(!navigator.Button(TNavigateBtn::nbEdit)->isEnabled());
    } else {
        fixture.Grid.setFocus();
    }
    for (const QString& step : then.split(' ')) {
        // Asked again for each step, because the first Esc closes the editor and the focus goes
        // back to the grid, where the second one has to be sent.
        QWidget* focused = QApplication::focusWidget();
        if (step == "down")
            QTest::keyClick(focused, Qt::Key_Down);
        else if (step == "esc")
            QTest::keyClick(focused, Qt::Key_Escape);
        else if (step == "post")
            navigator.Button(TNavigateBtn::nbPost)->click();
        else if (step == "away")
            other.setFocus();
    }
    // The view can commit an editor from the event loop, so the results are compared only after it
    // has run.
    QCoreApplication::processEvents();
    QCOMPARE(fixture.DataSet.State(), state);
    QCOMPARE(fixture.DataSet.calls().filter(QRegularExpression("update|insert")), sent);
    QCOMPARE(fixture.shownText(1, 1), shown);
    // Id 2 is the row updated. An inserted row is stored under its own id, 101, so this comparison
    // does not apply to it.
    if (!sent.isEmpty() && !inserting)
        QCOMPARE(fixture.DataSet.storedRow(2)->Name, shown);
    // No editor is left open on the row.
    QVERIFY(!openEditor(fixture));
}

void TestDataAware::gridRefusedTextStays_data() {
    QTest::addColumn<QString>("then"); // down, return, post (the navigator's)
    QTest::newRow("moving") << "down";
    QTest::newRow("Enter") << "return";
    QTest::newRow("navigator Post") << "post";
}

void TestDataAware::gridRefusedTextStays() {
    QFETCH(QString, then);

    GridOnTable fixture(true);
    TDBNavigator navigator;
    navigator.SetDataSource(&fixture.Source);
    QVERIFY(fixture.showAndOpen("+1"));
    fixture.DataSet.takeCalls();
    // Goes into column 0, the integer ID, where "12x" cannot be converted.
    QLineEdit* editor = typeInto(fixture, 1, 0, "12x");
    QVERIFY(editor);
    if (then == "down")
        QTest::keyClick(editor, Qt::Key_Down);
    else if (then == "return")
        QTest::keyClick(editor, Qt::Key_Return);
    else
        navigator.Button(TNavigateBtn::nbPost)->click();
    QCoreApplication::processEvents();

    // One message, although posting involves both committing the text and sending the row: the
    // failed commit has to stop the post.
    QCOMPARE(std::exchange(RoutedMessages, {}),
             QStringList{"Field 'ID': '12x' is not a valid integer"});
    // The text stays in its open editor, and the row in editing.
    QCOMPARE(openEditor(fixture), editor);
    // The same editor object has to be open in the same cell. An editor closed and opened again
    // could show the same text and yet have lost the cursor position.
    QCOMPARE(fixture.Grid.indexWidget(fixture.model().index(1, 0)), editor);
    QCOMPARE(editor->text(), QStringLiteral("12x"));
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsEdit);
    QCOMPARE(fixture.DataSet.activeId(), 2);
    QCOMPARE(fixture.DataSet.calls(), QStringList());

    // Put right, it goes through.
    editor->setText(QStringLiteral("120"));
    navigator.Button(TNavigateBtn::nbPost)->click();
    // The row is still addressed by its old id, 2, while the new value 120 is what the column is
    // set to.
    QCOMPARE(fixture.DataSet.calls(), QStringList{"update 2 ID"});
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(fixture.shownText(1, 0), QStringLiteral("120"));
}

void TestDataAware::gridNullCells() {
    GridOnTable fixture(true);
    QVERIFY(fixture.showAndOpen("+1"));
    // Any background value counts as the tint, so the test does not depend on the colour chosen.
    const auto isTinted = [&](int row) {
        return fixture.model().index(row, 1).data(Qt::BackgroundRole).isValid();
    };
    const auto toolTip = [&](int row) {
        return fixture.model().index(row, 1).data(Qt::ToolTipRole).toString();
    };
    QVERIFY(!isTinted(1));
    QCOMPARE(toolTip(1), QString());

    // Ctrl+0 stores NULL, starting the edit; whatever an open editor held gives way.
    QLineEdit* editor = typeInto(fixture, 1, 1, "abc");
    QVERIFY(editor);
    // Sent to the editor and not to the grid, so the key has to work from inside an open editor.
    // Its "abc" is thrown away instead of being committed over the NULL.
    QTest::keyClick(editor, Qt::Key_0, Qt::ControlModifier);
    QVERIFY(!openEditor(fixture));
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsEdit);
    QVERIFY(fixture.DataSet.FieldValue(1, 1).isNull());
    QCOMPARE(fixture.shownText(1, 1), QString());
    QVERIFY(isTinted(1));
    QCOMPARE(toolTip(1), QStringLiteral("NULL"));
    // A screen reader gets the empty text that is shown, while the word NULL appears in the tool
    // tip alone.
    QCOMPARE(fixture.model().index(1, 1).data(Qt::AccessibleTextRole).toString(), QString());

    // Empty text shows empty too, but without the tint.
    fixture.press(Qt::Key_Down);
    // Down leaves the row and so posts it. Taking the calls here also clears the log.
    QCOMPARE(fixture.DataSet.takeCalls(), QStringList{"update 2 NAME"});
    editor = typeInto(fixture, 2, 1, "x");
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Row 2 now holds an empty text where row 1 holds NULL. Both show as empty, and the tint on
    // row 1 alone tells them apart.
    QVERIFY(!fixture.DataSet.FieldValue(2, 1).isNull());
    QCOMPARE(fixture.shownText(2, 1), QString());
    QVERIFY(!isTinted(2));
    QCOMPARE(toolTip(2), QString());
    QVERIFY(isTinted(1));

    // Without an editor, and not in a read-only grid.
    fixture.press(Qt::Key_Escape);
    // Esc has taken back the empty text, so the tint checked next can come only from this key,
    // pressed with no editor open.
    fixture.press(Qt::Key_0, Qt::ControlModifier);
    QVERIFY(isTinted(2));
    // Typing in a NULL cell and taking the text away again gives empty text.
    editor = typeInto(fixture, 2, 1, "x");
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The text is empty before and after, but the cell was edited, so NULL becomes an empty text
    // instead of staying NULL.
    QVERIFY(!fixture.DataSet.FieldValue(2, 1).isNull());
    QVERIFY(!isTinted(2));
    // The pending edit is ended first. The browsing state checked below then shows that the key
    // began no new edit.
    fixture.DataSet.Cancel();
    fixture.DataSet.setModifiable(false);
    fixture.press(Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsBrowse);
    QVERIFY(!isTinted(2));
}

void TestDataAware::gridFetchErrors_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("control");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("failingFetch"); // counted from the key press on
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("activeId");

    // failingFetch counts fetches from the key press: 1 makes the very first one fail.
    QTest::newRow("Down on the bottom row")
        << int(Qt::Key_Down) << false << "+4" << 1 << range(1, 5) << 5;
    // The page could not be completed, but the move goes as far as the rows in the window allow,
    // so id 5 becomes active.
    QTest::newRow("PgDn") << int(Qt::Key_PageDown) << false << "" << 1 << range(1, 5) << 5;
    QTest::newRow("Up on the top row")
        << int(Qt::Key_Up) << false << "last -4" << 1 << range(96, 100) << 96;
    // The jump to the last row fails at once, so the window and the active row stay as they were.
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << true << "" << 1 << range(1, 5) << 1;
    // The first fetch brings 100 and the second 99; the third fails. The old window is already
    // gone, so these two rows are what is left.
    QTest::newRow("Ctrl+End, failing after the last row")
        << int(Qt::Key_End) << true << "" << 3 << range(99, 100) << 100;
}

void TestDataAware::gridFetchErrors() {
    QFETCH(int, key);
    QFETCH(bool, control);
    QFETCH(QString, steps);
    QFETCH(int, failingFetch);
    QFETCH(QList<int>, ids);
    QFETCH(int, activeId);

    GridOnTable fixture;
    QVERIFY(fixture.showAndOpen(steps));
    const QString failure = QStringLiteral("Communication link failure: ü");
    // Set after opening, so that filling the window does not use up the count.
    fixture.DataSet.failFetch(failingFetch, failure);
    fixture.press(key, control ? Qt::ControlModifier : Qt::NoModifier);
    // One message for one failure: the grid must not try the fetch again by itself while it
    // updates.
    QCOMPARE(std::exchange(RoutedMessages, {}), QStringList{failure});

    // The rows fetched before the failure stay, and the grid shows them.
    QCOMPARE(fixture.DataSet.windowIds(), ids);
    QCOMPARE(fixture.DataSet.activeId(), activeId);
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsBrowse);
    compareGridWithWindow(fixture);

    // And the grid goes on working.
    fixture.press(Qt::Key_Home, Qt::ControlModifier);
    // After the failure that left just two rows, going to the first row has to fill the whole
    // window again.
    QCOMPARE(fixture.DataSet.windowIds(), range(1, 5));
    fixture.press(Qt::Key_Down);
    QCOMPARE(fixture.DataSet.activeId(), 2);
    compareGridWithWindow(fixture);
}

void TestDataAware::gridReadByScreenReader() {
    GridOnTable fixture;
    QVERIFY(fixture.showAndOpen());

    // Compares everything a table interface offers with what the grid shows: the size, the column
    // titles, and the text and title of each cell.
    auto readsAsShown = [&] {
        // Qt tells a table's interface of changes only while an assistive technology listens,
        // which none does here; so each reading starts from a fresh interface, as a reader told
        // of the change would read the table again.
        if (QAccessibleInterface* stale = QAccessible::queryAccessibleInterface(&fixture.Grid))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(stale));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&fixture.Grid);
        QVERIFY(accessible);
        QAccessibleTableInterface* table = accessible->tableInterface();
        QVERIFY(table);
        // Read from the model on each call, since the number of rows changes between the readings.
        const int rows = fixture.model().rowCount();
        QCOMPARE(table->rowCount(), rows);
        QCOMPARE(table->columnCount(), 2);
        for (int column = 0; column < 2; ++column) {
            QCOMPARE(table->columnDescription(column), FieldNames[column]);
            for (int row = 0; row < rows; ++row) {
                QAccessibleInterface* cell = table->cellAt(row, column);
                QVERIFY(cell);
                QCOMPARE(cell->text(QAccessible::Name), fixture.shownText(row, column));
                QAccessibleTableCellInterface* place = cell->tableCellInterface();
                QVERIFY(place);
                const QList<QAccessibleInterface*> titles = place->columnHeaderCells();
                // Each cell has to lead to exactly one title, its own column's, so a reader can
                // announce the column along with the value.
                QCOMPARE(titles.size(), 1);
                QCOMPARE(titles.first()->text(QAccessible::Name), FieldNames[column]);
            }
        }
    };

    // As opened, after the window moved, after it shrank and grew, and after reopening.
    readsAsShown();
    // A failing check in the lambda returns from the lambda only, so the test asks here whether to
    // stop.
    if (QTest::currentTestFailed())
        return;
    fixture.press(Qt::Key_End, Qt::ControlModifier);
    // Makes sure that the window really moved; otherwise the reading below would just repeat the
    // first one.
    QCOMPARE(fixture.shownText(4, 1), QStringLiteral("row 100"));
    readsAsShown();
    if (QTest::currentTestFailed())
        return;
    // Shrinking to two rows and then growing to seven makes the interface follow both removed and
    // added rows.
    for (int rows : {2, 7}) {
        QVERIFY(showWithRoomFor(fixture.Grid, rows));
        QCOMPARE(fixture.model().rowCount(), rows);
        readsAsShown();
        if (QTest::currentTestFailed())
            return;
    }
    run(fixture.DataSet, "close open");
    readsAsShown();
}

// ---------------------------------------------------------------------------------------------
// Copying and viewing values

void TestDataAware::gridCopiesCell_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("copied");

    // The steps select the row whose value is wanted: id 2 has a NULL in NOTE and MEMO, id 3 a tab
    // and a NULL blob, and id 4 the line breaks.
    QTest::newRow("an integer") << "" << 0 << "1";
    QTest::newRow("text") << "" << 1 << "row 1";
    // The test leaves out the comparison with the shown text for rows whose name begins with
    // "NULL" and a space. This one, named just "NULL", is compared as well, since a NULL text is
    // shown empty.
    QTest::newRow("NULL") << "+1" << 2 << "";
    QTest::newRow("long text") << "" << 3 << "(MEMO)";
    // A NULL long or binary value is empty, as NULL is.
    QTest::newRow("NULL long text") << "+1" << 3 << "";
    QTest::newRow("a blob") << "" << 4 << "(BLOB)";
    QTest::newRow("NULL blob") << "+2" << 4 << "";
    QTest::newRow("bytes") << "" << 5 << "(BYTES)";
    // A single value shares its line with nothing: it is copied whole.
    QTest::newRow("a tab") << "+2" << 2 << "tab\there";
    QTest::newRow("line breaks") << "+3" << 2 << "two\nlines\r\nend";
}

void TestDataAware::gridCopiesCell() {
    QFETCH(QString, steps);
    QFETCH(int, column);
    QFETCH(QString, copied);

    GridOnKinds fixture;
    QVERIFY(fixture.showAndOpen(steps));
    const int row = fixture.DataSet.ActiveRecord();
    fixture.Grid.setCurrentIndex(fixture.model().index(row, column));
    // A known text, so that copying an empty value differs from copying nothing at all.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    fixture.press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboardText(), copied);
    // As shown, but for a NULL long value's placeholder.
    if (!QByteArray(QTest::currentDataTag()).startsWith("NULL "))
        QCOMPARE(clipboardText(), fixture.shownText(row, column));
    QCOMPARE(fixture.DataSet.calls(), QStringList());
}

void TestDataAware::gridCopyInEditorIsEditors() {
    GridOnTable fixture(true);
    QVERIFY(fixture.showAndOpen("+1"));
    QLineEdit* editor = typeInto(fixture, 1, 1, "abc");
    QVERIFY(editor);
    // Ctrl+A selects the editor's text, so the first copy has something to take.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboardText(), QStringLiteral("abc"));

    // With nothing selected in the editor nothing is copied, not the cell's text either.
    QTest::keyClick(editor, Qt::Key_End);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboardText(), QStringLiteral("before"));
    // Nor when the key reaches the grid itself while its editor is open.
    fixture.press(Qt::Key_C, Qt::ControlModifier);
    // The cell still holds its old name while the editor holds "abc"; neither may reach the
    // clipboard.
    QCOMPARE(clipboardText(), QStringLiteral("before"));
    QCOMPARE(openEditor(fixture), editor);
    QCOMPARE(editor->text(), QStringLiteral("abc"));
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsEdit);
}

// A window's Copy action has the same shortcut. While the grid has the focus the key has to go to
// the grid, so the cell is copied and the action is not triggered.
void TestDataAware::gridCopyKeyBeforeWindowShortcut() {
    QWidget window;
    GridOnTable fixture;
    QVERIFY(fixture.showAndOpen("+2"));
    fixture.Grid.setParent(&window);
    auto* copy = new QAction(&window);
    copy->setShortcut(QKeySequence::Copy);
    window.addAction(copy);
    QSignalSpy triggered(copy, &QAction::triggered);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    fixture.Grid.setFocus();

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    fixture.press(Qt::Key_C, Qt::ControlModifier);
    // "+2" makes id 3 active, and the current cell is in column 0, so the id is the text copied.
    QCOMPARE(clipboardText(), QStringLiteral("3"));
    QCOMPARE(triggered.count(), 0);
}

void TestDataAware::gridCopiesSelectedRows_data() {
    QTest::addColumn<QString>("clicks"); // on the row indicator
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("activeRow");
    QTest::addColumn<QString>("copied");

    const auto rows = [](const QList<int>& selected) { return copiedKindRows(selected); };
    // The numbers are rows of the window, whose active row is 0 before the first click. The text
    // expected lists the rows from top to bottom, whatever the order of the clicks.
    QTest::newRow("a click") << "4" << QList<int>{4} << 4 << rows({4});
    QTest::newRow("a click, Shift+click below")
        << "1 shift+3" << QList<int>{1, 2, 3} << 3 << rows({1, 2, 3});
    QTest::newRow("a click, Shift+click above")
        << "3 shift+1" << QList<int>{1, 2, 3} << 1 << rows({1, 2, 3});
    // With no plain click before it, the range starts at the active row, 0.
    QTest::newRow("Shift+click from the active row")
        << "shift+2" << QList<int>{0, 1, 2} << 2 << rows({0, 1, 2});
    // Row 2 stays the starting point: Shift on 4 gives 2 to 4, and Shift on 0 then gives 0 to 2 in
    // its place, not both together.
    QTest::newRow("Shift+click again, from the same row")
        << "2 shift+4 shift+0" << QList<int>{0, 1, 2} << 0 << rows({0, 1, 2});
    QTest::newRow("a click starts anew") << "1 shift+3 0" << QList<int>{0} << 0 << rows({0});
    QTest::newRow("Ctrl+click adds a row") << "0 ctrl+2" << QList<int>{0, 2} << 2 << rows({0, 2});
    // Row 1 leaves the selection and is still the active row afterwards, since any click on the
    // indicator moves there.
    QTest::newRow("Ctrl+click takes a row away")
        << "0 shift+3 ctrl+1" << QList<int>{0, 2, 3} << 1 << rows({0, 2, 3});
    QTest::newRow("Ctrl+click without a selection") << "ctrl+3" << QList<int>{3} << 3 << rows({3});
    // With no rows left Ctrl+C falls back to the current cell: column 0 of window row 2, which is
    // id 3, without titles or a line end.
    QTest::newRow("Ctrl+click takes the last row away: the current cell is copied")
        << "2 ctrl+2" << QList<int>() << 2 << "3";
    QTest::newRow("every row") << "0 shift+4" << QList<int>{0, 1, 2, 3, 4} << 4
                               << rows({0, 1, 2, 3, 4});
}

void TestDataAware::gridCopiesSelectedRows() {
    QFETCH(QString, clicks);
    QFETCH(QList<int>, selected);
    QFETCH(int, activeRow);
    QFETCH(QString, copied);

    GridOnKinds fixture;
    QVERIFY(fixture.showAndOpen());
    // Columns scrolled off to the side are copied too.
    QVERIFY(fixture.Grid.columnViewportPosition(5) < 0 ||
            fixture.Grid.columnViewportPosition(5) + fixture.Grid.columnWidth(5) >
                fixture.Grid.viewport()->width());
    clickIndicators(fixture, clicks);

    QCOMPARE(fixture.Grid.SelectedRows(), selected);
    // The click moved to the row, as a click on a cell does, and fetched nothing.
    QCOMPARE(fixture.DataSet.ActiveRecord(), activeRow);
    QCOMPARE(fixture.Grid.currentIndex().row(), activeRow);
    // The active row keeps its mark, whether or not it is among the selected ones.
    QVERIFY(!fixture.rowMark(activeRow).isEmpty());
    QCOMPARE(fixture.DataSet.calls(), QStringList());
    // A click on the indicator has to leave the focus in the grid, or the Ctrl+C that follows
    // would go elsewhere.
    QCOMPARE(QApplication::focusWidget(), &fixture.Grid);
    // The selected rows show highlighted, whole.
    if (selected.isEmpty())
        compareSelectionWithCurrentCell(fixture.Grid);
    // Goes over every row, so a highlight too many fails just as a missing one does.
    for (int row = 0; row < fixture.model().rowCount(); ++row)
        QCOMPARE(fixture.Grid.selectionModel()->isRowSelected(row), selected.contains(row));

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    fixture.press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboardText(), copied);
    // Copying keeps the selection.
    QCOMPARE(fixture.Grid.SelectedRows(), selected);
    QCOMPARE(fixture.DataSet.calls(), QStringList());
}

void TestDataAware::gridIndicatorClickLeavesRow_data() {
    QTest::addColumn<int>("clicked"); // typed into row 1
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("activeRow");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("editorOpen");

    // Leaving row 1, which holds id 2, commits the text and sends the update; after that the
    // clicked row is active and selected.
    QTest::newRow("another row: the row left is posted")
        << 3 << "" << QStringList{"update 2 NAME"} << 3 << QList<int>{3} << false;
    // The post fails, so row 1 stays active and in editing and the clicked row is not selected.
    // The editor has closed all the same, as its text was already taken by the data set.
    QTest::newRow("a refused post stays on the row")
        << 3 << "Violation of UNIQUE KEY constraint" << QStringList() << 1 << QList<int>() << false;
    // The click leads nowhere, so nothing is committed, and the editor keeps both its text and the
    // focus.
    QTest::newRow("the row typed into keeps its editor")
        << 1 << "" << QStringList() << 1 << QList<int>() << true;
}

void TestDataAware::gridIndicatorClickLeavesRow() {
    QFETCH(int, clicked);
    QFETCH(QString, failure);
    QFETCH(QStringList, sent);
    QFETCH(int, activeRow);
    QFETCH(QList<int>, selected);
    QFETCH(bool, editorOpen);

    GridOnTable fixture(true);
    QVERIFY(fixture.showAndOpen("+1"));
    QLineEdit* editor = typeInto(fixture, 1, 1, "Zed");
    QVERIFY(editor);
    // Set after typing, so that it meets the post caused by the click. An empty text means no
    // failure.
    fixture.DataSet.failPost(failure);
    fixture.clickIndicator(clicked);

    QCOMPARE(std::exchange(RoutedMessages, {}),
             failure.isEmpty() ? QStringList() : QStringList{failure});
    QCOMPARE(fixture.DataSet.calls().filter(QRegularExpression("update|insert")), sent);
    QCOMPARE(fixture.DataSet.ActiveRecord(), activeRow);
    QCOMPARE(fixture.Grid.currentIndex().row(), activeRow);
    QCOMPARE(fixture.Grid.SelectedRows(), selected);
    // An update in the list means the row was posted. With none, both remaining cases leave it in
    // editing.
    QCOMPARE(fixture.DataSet.State(),
             sent.isEmpty() ? TDataSetState::dsEdit : TDataSetState::dsBrowse);
    QCOMPARE(openEditor(fixture) == editor, editorOpen);
    if (editorOpen)
        QCOMPARE(QApplication::focusWidget(), editor);
    // Looks at the stored row and not at the grid: a text the table refused must not have got into
    // it.
    QCOMPARE(fixture.DataSet.storedRow(2)->Name,
             sent.isEmpty() ? QStringLiteral("row 2") : QStringLiteral("Zed"));
}

void TestDataAware::gridRowSelectionEndsWithWindow_data() {
    // After rows 1 to 4 were selected, with the current cell in column 1 of row 4, the bottom
    // one: scrolled, the active row stays in that place of the window.
    QTest::addColumn<QString>("then");

    // Each word is matched in the test; one it does not know is passed to run() as a step for the
    // data set, as "+3", "-1" and "edit" are.
    QTest::newRow("the wheel scrolls") << "wheel";
    QTest::newRow("PgDn scrolls") << "pgdn";
    QTest::newRow("Down scrolls") << "down";
    QTest::newRow("Ctrl+End") << "ctrl+end";
    QTest::newRow("the data set scrolls") << "+3";
    QTest::newRow("the data set moves inside the window") << "-1";
    QTest::newRow("Up") << "up";
    QTest::newRow("Right") << "right";
    QTest::newRow("a click on a cell") << "click";
    QTest::newRow("the row is edited") << "edit";
    QTest::newRow("fewer rows fit") << "shrink";
}

void TestDataAware::gridRowSelectionEndsWithWindow() {
    QFETCH(QString, then);

    GridOnKinds fixture(true);
    QVERIFY(fixture.showAndOpen());
    // Puts the current cell in column 1, so that the copy after the selection has ended shows that
    // the column was kept.
    fixture.Grid.setCurrentIndex(fixture.model().index(0, 1));
    // Row 1 starts the selection and row 4 ends it. The end is the active row, so the start of the
    // old selection and the active row differ, which the last part of the test needs.
    clickIndicators(fixture, "1 shift+4");
    QCOMPARE(fixture.Grid.SelectedRows(), (QList<int>{1, 2, 3, 4}));

    if (then == "wheel")
        fixture.turnWheel(-1);
    else if (then == "pgdn")
        fixture.press(Qt::Key_PageDown);
    else if (then == "ctrl+end")
        fixture.press(Qt::Key_End, Qt::ControlModifier);
    else if (then == "down")
        fixture.press(Qt::Key_Down);
    else if (then == "up")
        fixture.press(Qt::Key_Up);
    else if (then == "right")
        fixture.press(Qt::Key_Right);
    else if (then == "click")
        fixture.clickRow(3);
    else if (then == "shrink")
        QVERIFY(showWithRoomFor(fixture.Grid, 2));
    else
        run(fixture.DataSet, then);
    QCoreApplication::processEvents();

    // Nothing stays highlighted of rows that are now other rows, and Ctrl+C copies the cell.
    compareSelectionWithCurrentCell(fixture.Grid);
    const QModelIndex current = fixture.Grid.currentIndex();
    // Whatever moved, the view's current cell and the data set's active row have to agree before
    // the copy is judged.
    QCOMPARE(current.row(), fixture.DataSet.ActiveRecord());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    fixture.press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboardText(), fixture.shownText(current.row(), current.column()));
    // A Shift+click starts from the active row, not from where the old selection began; from
    // a row being edited, which the click posts first, it starts anew.
    const int active = fixture.DataSet.ActiveRecord();
    // Some row other than the active one; row 1 serves when the active row is 0.
    const int other = active == 0 ? 1 : 0;
    const bool posts = fixture.DataSet.Editing();
    fixture.clickIndicator(other, Qt::ShiftModifier);
    QList<int> rows;
    // With row 4 active and row 0 clicked this gives 0 to 4. If row 4 was being edited it gives
    // just {0}, since posting ends the old starting point. A range from row 1 would show that the
    // old selection was still remembered.
    for (int row = qMin(active, other); row <= qMax(active, other); ++row)
        if (!posts || row == other)
            rows << row;
    QCOMPARE(fixture.Grid.SelectedRows(), rows);
    // The edit, where there was one, has been posted by the click and is not still pending.
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsBrowse);
}

void TestDataAware::gridValueViewRequested_data() {
    QTest::addColumn<bool>("modifiable");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("how"); // dclick, ctrl+return, ctrl+enter (the keypad's), return
    QTest::addColumn<int>("field");   // -1: none asked for
    QTest::addColumn<bool>("editorOpens");

    // Fields 3 to 5 are the long text, the blob and the bytes, whose values the grid shows as
    // placeholders. A request carries the field's index, and -1 in the data stands for no request.
    QTest::newRow("double-click on long text") << false << "" << 2 << 3 << "dclick" << 3 << false;
    // Row 1 is id 2, whose MEMO is NULL. The request comes all the same, although there is nothing
    // behind the cell.
    QTest::newRow("double-click on NULL long text")
        << false << "+3" << 1 << 3 << "dclick" << 3 << false;
    QTest::newRow("double-click on a blob, editable")
        << true << "" << 0 << 4 << "dclick" << 4 << false;
    QTest::newRow("double-click on a NULL blob") << false << "" << 2 << 4 << "dclick" << 4 << false;
    QTest::newRow("double-click on bytes, editable")
        << true << "" << 4 << 5 << "dclick" << 5 << false;
    // The click stays on the row being edited, so it posts nothing, and the request comes while
    // the edit goes on.
    QTest::newRow("double-click on the row being edited")
        << true << "+1 edit" << 1 << 3 << "dclick" << 3 << false;
    QTest::newRow("Ctrl+Return on long text")
        << false << "" << 2 << 3 << "ctrl+return" << 3 << false;
    QTest::newRow("Ctrl+Enter of the keypad on a blob")
        << false << "" << 1 << 4 << "ctrl+enter" << 4 << false;
    QTest::newRow("Ctrl+Return on bytes, editable")
        << true << "" << 3 << 5 << "ctrl+return" << 5 << false;
    // A text column opens its editor in the grid instead of asking for a view. In a read-only
    // table, the next row, neither happens.
    QTest::newRow("double-click on text edits it")
        << true << "" << 1 << 2 << "dclick" << -1 << true;
    QTest::newRow("double-click on text, read-only")
        << false << "" << 1 << 1 << "dclick" << -1 << false;
    QTest::newRow("Ctrl+Return on text") << true << "" << 3 << 1 << "ctrl+return" << -1 << false;
    // Return without Ctrl asks for nothing, even on a long text.
    QTest::newRow("Return on long text") << false << "" << 3 << 3 << "return" << -1 << false;
}

void TestDataAware::gridValueViewRequested() {
    QFETCH(bool, modifiable);
    QFETCH(QString, steps);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, how);
    QFETCH(int, field);
    QFETCH(bool, editorOpens);

    GridOnKinds fixture(modifiable);
    QVERIFY(fixture.showAndOpen(steps));
    // Wide enough for every column to show.
    fixture.Grid.resize(1200, fixture.Grid.height());
    QCoreApplication::processEvents();
    // A cell outside the viewport could not be clicked, so the room is checked before anything
    // else.
    QVERIFY(fixture.Grid.viewport()->rect().contains(
        fixture.Grid.visualRect(fixture.model().index(row, column))));
    fixture.DataSet.takeCalls();
    // Kept for the rows that open no editor: asking for a view must not start or end an edit.
    const TDataSetState state = fixture.DataSet.State();
    QSignalSpy requests(&fixture.Grid, &TDBGrid::ValueViewRequested);
    if (how == "dclick") {
        fixture.doubleClickCell(row, column);
    } else {
        // Makes the cell current first. Only the key that follows may cause the request, and the
        // count below would show a second one.
        QTest::mouseClick(fixture.Grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                          fixture.Grid.visualRect(fixture.model().index(row, column)).center());
        // The keypad's key is a different one, Key_Enter, and comes with the keypad modifier, so a
        // test for Ctrl alone would miss it.
        const bool keypad = how == "ctrl+enter";
        const Qt::KeyboardModifiers modifiers =
            how == "return"
                ? Qt::NoModifier
                : (keypad ? Qt::ControlModifier | Qt::KeypadModifier : Qt::ControlModifier);
        fixture.press(keypad ? Qt::Key_Enter : Qt::Key_Return, modifiers);
    }

    // Exactly one request, though a double-click brings two presses to the same cell.
    QCOMPARE(requests.count(), field >= 0 ? 1 : 0);
    if (field >= 0)
        QCOMPARE(requests.first().first().toInt(), field);
    // The row clicked on is the active one, to read the value from.
    QCOMPARE(fixture.DataSet.ActiveRecord(), row);
    QCOMPARE(fixture.Grid.currentIndex(), fixture.model().index(row, column));
    QCOMPARE(openEditor(fixture) != nullptr, editorOpens);
    // An editor for a text column starts an edit; in every other case the state is what it was.
    QCOMPARE(fixture.DataSet.State(), editorOpens ? TDataSetState::dsEdit : state);
    QCOMPARE(fixture.DataSet.calls(), QStringList());
}

void TestDataAware::gridValueViewNotForRowNotLeft() {
    GridOnKinds fixture(true);
    QVERIFY(fixture.showAndOpen("+1 set"));
    const QString failure = QStringLiteral("Violation of UNIQUE KEY constraint");
    fixture.DataSet.failPost(failure);
    QSignalSpy requests(&fixture.Grid, &TDBGrid::ValueViewRequested);
    // Column 3 of another row would ask for the long text if the row could be left. The change
    // made by "set" has to be posted first, and that post is made to fail.
    fixture.doubleClickCell(3, 3);
    // The first click could not leave the row being edited; the second asks nothing, and
    // does not try again.
    QCOMPARE(std::exchange(RoutedMessages, {}), QStringList{failure});
    QCOMPARE(requests.count(), 0);
    // Still on id 2 in editing, so a request would have asked for the value of the wrong row.
    QCOMPARE(fixture.DataSet.ActiveRecord(), 1);
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsEdit);
}

void TestDataAware::closingEmptiesControls_data() {
    QTest::addColumn<bool>("quietly");

    QTest::newRow("closed") << false;
    QTest::newRow("closed as the connection went") << true;
}

// Closes the table in the middle of a changed row, once in the normal way and once without the
// controls being told at once, and expects the same empty controls in the end.
void TestDataAware::closingEmptiesControls() {
    QFETCH(bool, quietly);

    GridOnTable fixture(true);
    TDBNavigator navigator;
    navigator.SetDataSource(&fixture.Source);
    QVERIFY(fixture.showAndOpen("+7 edit set"));
    // The table is on id 8 with a change pending: Edit is off, and Post and Cancel are on.
    QCOMPARE(enabledMask(navigator), QStringLiteral("1111110111"));

    if (quietly) {
        fixture.DataSet.loseConnection();
        // Until the event loop tells them, the controls still hold the old layout: painting,
        // reading and keys must find the data set closed without failing.
        fixture.Grid.repaint();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&fixture.Grid);
        QVERIFY(accessible && accessible->tableInterface());
        // The interface may have no cell to give, which is fine; if it has one, its text has to be
        // empty, because the row behind it is gone.
        if (QAccessibleInterface* cell = accessible->tableInterface()->cellAt(0, 0))
            QVERIFY(cell->text(QAccessible::Name).isEmpty());
        fixture.press(Qt::Key_Down);
        fixture.turnWheel(-1);
        // Delivers the late notification, after which both ways of closing meet in the same
        // checks.
        QCoreApplication::processEvents();
    } else {
        fixture.DataSet.Close();
    }
    // A pending change is dropped, never posted.
    QCOMPARE(fixture.DataSet.calls(), QStringList());
    // Id 8 is the row that was being changed.
    QCOMPARE(fixture.DataSet.storedRow(8)->Name, QStringLiteral("row 8"));

    QCOMPARE(fixture.model().columnCount(), 0);
    QCOMPARE(fixture.model().rowCount(), 0);
    // The header keeps sections of its own, so it is checked apart from the model.
    QCOMPARE(fixture.Grid.horizontalHeader()->count(), 0);
    QCOMPARE(enabledMask(navigator), AllDisabled);
    QVERIFY(!fixture.Grid.RowScrollBar()->isEnabled());

    // Opened again, everything comes back.
    fixture.DataSet.Open();
    // The same buttons as a freshly opened editable table, so nothing of the earlier position or
    // edit is left.
    QCOMPARE(enabledMask(navigator), QStringLiteral("0011111001"));
    QVERIFY(fixture.Grid.RowScrollBar()->isEnabled());
    compareGridWithWindow(fixture);
    QCOMPARE(fixture.DataSet.windowIds(), range(1, 5));
}

QTEST_MAIN(TestDataAware)
#include "tst_dataaware.moc"
