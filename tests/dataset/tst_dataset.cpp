/*
 * Tests a data set that shows a sliding window of rows over a cursor, in moving, resizing, editing
 * and closing. The in-memory data set records the cursor work it is asked for as text, such as
 * "next", "goto 4" or "update 3 NAME", and the tests compare that record with the ids left in the
 * window, the active row and the end flags. A data link stands for a control: it asks for a window
 * size and receives the notifications. Rows start with ids 1, 2, 3 and so on, named "row 1", "row
 * 2". Since takeCalls() hands over the record and empties it, tests call it just before the step
 * they measure, and those that skip it expect the opening fetches too.
 */
#include "CursorScript.h"
#include "ErrorOf.h"
#include "MemoryCursorDataSet.h"
#include "TDataLink.h"
#include "TDataSet.h"
#include "TDataSource.h"
#include "TField.h"
#include "TRecordWindow.h"

#include <QCoreApplication>
#include <QDate>
#include <QTime>
#include <QtTest>

#include <bit>
#include <cfloat>
#include <deque>
#include <functional>
#include <limits>

using testsupport::MemoryCursorDataSet;
using testsupport::range;
using testsupport::repeated;
using testsupport::run;

using testsupport::errorOf;

namespace {

/// A data set showing `bufferCount` rows to one control through a data source.
struct Window {
    // Members are destroyed in reverse order, so the link goes first, then the source, then the
    // data set they point to. Keep the data set declared first.
    MemoryCursorDataSet DataSet;
    TDataSource Source;
    TDataLink Link{nullptr};

    Window(int rowCount, int bufferCount) : DataSet(rowCount) {
        Source.SetDataSet(&DataSet);
        Link.SetDataSource(&Source);
        Link.SetBufferCount(bufferCount);
    }
};

/// An open window over a table that takes changes; on a static cursor, rows added after the
/// open are not in the cursor.
struct EditableWindow : Window {
    // The base class has already linked the window when the body runs, and both settings are made
    // before Open. The record of calls therefore starts with the opening fetches, five of "next"
    // for the default sizes.
    explicit EditableWindow(int rowCount = 10, int bufferCount = 5, bool staticCursor = false)
        : Window(rowCount, bufferCount) {
        DataSet.setModifiable(true);
        DataSet.setStatic(staticCursor);
        DataSet.Open();
    }
};

/// The names of the notifications of a link, or of the data set itself, in the order they came.
template <typename Follower> struct Notices {
    QStringList Names;

    // Works for a link and for a data set alike because both have these three signals under the
    // same names. The lambdas run inside the emitting call, so Names shows the order of emission
    // and is complete when that call returns.
    explicit Notices(Follower& followed) {
        QObject::connect(&followed, &Follower::LayoutChanged, [this] { Names << "LayoutChanged"; });
        QObject::connect(&followed, &Follower::StateChanged, [this] { Names << "StateChanged"; });
        QObject::connect(&followed, &Follower::DataChanged, [this] { Names << "DataChanged"; });
    }
};

/// A row of the ring test: only its place in the window matters.
struct NumberedRecord : TRecordBuffer {
    explicit NumberedRecord(int number) : Number(number) {}
    int Number;
};

// Opening and closing give the same sequence. The lists are compared whole, so a repeated
// notification fails a test just as a missing or misplaced one does.
const QStringList OpenAndCloseNotices{"LayoutChanged", "StateChanged", "DataChanged"};

} // namespace

// Lets a state travel as a column of a test table, as failingPostKeepsTypedValues needs. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(TDataSetState)

class TestDataSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opening_data();
    void opening();
    void moving_data();
    void moving();
    void repositioning_data();
    // Qt Test hands QFETCH the table of the function that is running, so this body reads the rows
    // of repositioning_data. That works as long as both tables have the columns moving() fetches,
    // which addMoveColumns() ensures.
    void repositioning() { moving(); }
    void moveByTellsDistanceMoved_data();
    void moveByTellsDistanceMoved();
    void skippingDeletedRows_data();
    void skippingDeletedRows();
    void failingFetch_data();
    void failingFetch();
    void failedFirstFetchLeavesNowhereToMove();
    void forwardOnlyCursor();
    void bufferCountChanges_data();
    void bufferCountChanges();
    void bufferCountFollowsLinks();

    void readOnlyRefusals_data();
    void readOnlyRefusals();
    void editAndPost();
    void valueHandedOverBeforePostIsPosted();
    void rowAddedOutsideTheCursorKeepsItsPlace();
    void windowOfAddedRowsOnly();
    void cancelRestoresOldValues();
    void postWithoutChanges_data();
    void postWithoutChanges();
    void insertAndPost_data();
    void insertAndPost();
    void appendAndPost();
    void failingPostKeepsTypedValues_data();
    void failingPostKeepsTypedValues();
    void failedPostLeavesNoFalseCursorPlace();
    void unwritableCellRefusesChanges();
    void deleting_data();
    void deleting();
    void movingWhileEditingPosts_data();
    void movingWhileEditingPosts();
    void closeDropsPendingChange_data();
    void closeDropsPendingChange();
    void openAndCloseNotifyOnce();
    void closeWhenConnectionLost();
    void recordWindowKeepsOrder();

    void activeRecordFields();

private:
    // Qt Test runs private slots as tests, so this helper has to stay outside the slots section.
    void addMoveColumns();
};

// ---------------------------------------------------------------------------------------------
// The record window

void TestDataSet::opening_data() {
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("bufferCount");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("eof");

    // A fresh cursor stands before its first row: opening only fetches onward, and the end of
    // the rows is known only once a fetch has found nothing.
    QTest::newRow("window of 5 over 100 rows")
        << 100 << 5 << repeated("next", 5) << range(1, 5) << false;
    QTest::newRow("table as large as the window")
        << 5 << 5 << repeated("next", 5) << range(1, 5) << false;
    // Three fetches bring the rows and a fourth finds nothing. Eof is still false, because it
    // tells of the active row's moves and that row is the first one.
    QTest::newRow("table smaller than the window")
        << 3 << 5 << repeated("next", 4) << range(1, 3) << false;
    QTest::newRow("one row") << 1 << 5 << repeated("next", 2) << QList<int>{1} << false;
    QTest::newRow("window of one row") << 100 << 1 << QStringList{"next"} << QList<int>{1} << false;
    // One fetch that finds nothing settles it: no rows, no active row, and both Bof and Eof true.
    QTest::newRow("empty table") << 0 << 5 << QStringList{"next"} << QList<int>{} << true;
}

void TestDataSet::opening() {
    QFETCH(int, rowCount);
    QFETCH(int, bufferCount);
    QFETCH(QStringList, calls);
    QFETCH(QList<int>, ids);
    QFETCH(bool, eof);

    Window window(rowCount, bufferCount);
    window.DataSet.Open();
    QCOMPARE(window.DataSet.takeCalls(), calls);
    QCOMPARE(window.DataSet.windowIds(), ids);
    QCOMPARE(window.DataSet.BufferCount(), bufferCount);
    QCOMPARE(window.DataSet.IsEmpty(), ids.isEmpty());
    // ActiveRecord is a place in the window counted from 0, not a row id, and -1 stands for no
    // row.
    QCOMPARE(window.DataSet.ActiveRecord(), ids.isEmpty() ? -1 : 0);
    QVERIFY(window.DataSet.Bof());
    QCOMPARE(window.DataSet.Eof(), eof);
    QCOMPARE(window.DataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(window.DataSet.FieldNames(), QStringList({"ID", "NAME"}));
}

// Shared by moving_data and repositioning_data, whose rows both run through moving(). The last
// column is the signed sum of the window's shifts, with forward positive; a window that is filled
// anew, as by "last" or "first", adds nothing to it.
void TestDataSet::addMoveColumns() {
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("bufferCount");
    QTest::addColumn<QString>("moves");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("activeId");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("scrolled");
}

void TestDataSet::moving_data() {
    addMoveColumns();
    // Going to the end lands on the last row and fills the window upward: row 100, then four
    // fetches back for 99 to 96.
    const QStringList last = QStringList{"last"} + repeated("prior", 4);

    QTest::newRow("next inside the window")
        << 100 << 5 << "next" << range(1, 5) << 2 << false << false << QStringList{} << 0;
    // From row 1 four steps stay inside the window and the fifth needs row 6. That one fetch
    // pushes row 1 out, so the window shifts by 1.
    QTest::newRow("next past the window")
        << 100 << 5 << "+5" << range(2, 6) << 6 << false << false << QStringList{"next"} << 1;
    QTest::newRow("walking forward keeps the window full")
        << 100 << 5 << "+7" << range(4, 8) << 8 << false << false << repeated("next", 3) << 3;
    // Of the 50 steps the first four stay inside the window, which leaves 46 fetches and a shift
    // of 46. The rows in between are fetched one by one, not jumped over.
    QTest::newRow("long walk forward")
        << 100 << 5 << "+50" << range(47, 51) << 51 << false << false << repeated("next", 46) << 46;
    QTest::newRow("back inside the window")
        << 100 << 5 << "+7 -2" << range(4, 8) << 6 << false << false << repeated("next", 3) << 3;
    QTest::newRow("last fetches the last row, then backward")
        << 100 << 5 << "last" << range(96, 100) << 100 << false << true << last << 0;
    // The active row leaves the end, so Eof falls back to false although the last row is still in
    // the window.
    QTest::newRow("prior after last")
        << 100 << 5 << "last prior" << range(96, 100) << 99 << false << false << last << 0;
    QTest::newRow("next on the last row fetches nothing")
        << 100 << 5 << "last next" << range(96, 100) << 100 << false << true << last << 0;
    // Ten steps make six fetches and a shift of 6. Then "first" reads row 1 and four fetches fill
    // the window below it, which leaves the sum of shifts at 6.
    QTest::newRow("first after walking")
        << 100 << 5 << "+10 first" << range(1, 5) << 1 << true << false
        << repeated("next", 6) + QStringList{"first"} + repeated("next", 4) << 6;
    QTest::newRow("prior on the first row")
        << 100 << 5 << "prior" << range(1, 5) << 1 << true << false << QStringList{} << 0;
    QTest::newRow("one row is not empty")
        << 1 << 5 << "" << QList<int>{1} << 1 << true << false << QStringList{} << 0;
    // Opening has already looked for a second row and found none, so this step needs no fetch. The
    // active row stays where it is, but Bof turns false and Eof true: the flags follow the last
    // move tried, not just the place of the row.
    QTest::newRow("one row, next hits the end")
        << 1 << 5 << "next" << QList<int>{1} << 1 << false << true << QStringList{} << 0;
    QTest::newRow("one row, prior hits the start")
        << 1 << 5 << "next prior" << QList<int>{1} << 1 << true << false << QStringList{} << 0;
    QTest::newRow("end of a short table")
        << 3 << 5 << "+2 next" << range(1, 3) << 3 << false << true << QStringList{} << 0;
    // Opening filled the window with exactly five rows and never looked for a sixth. The first
    // "next" at the bottom has to fetch to find the end, and the second one relies on that answer.
    QTest::newRow("end found by a fetch, then known")
        << 5 << 5 << "+4 next next" << range(1, 5) << 5 << false << true << QStringList{"next"}
        << 0;
    // Four steps stay inside, three fetches bring rows 6, 7 and 8, and a fourth finds nothing.
    // That makes four calls but a shift of only 3.
    QTest::newRow("move by past the end")
        << 8 << 5 << "+20" << range(4, 8) << 8 << false << true << repeated("next", 4) << 3;
    // Four fetches back fill the window with rows 4 to 8. Going up, three more bring rows 3, 2 and
    // 1 and another finds nothing, so there are eight in all and a shift of -3.
    QTest::newRow("move by past the start")
        << 8 << 5 << "last -20" << range(1, 5) << 1 << true << false
        << QStringList{"last"} + repeated("prior", 8) << -3;
    // The row found by "last" is followed by fetches for rows 2 and 1 and one that finds nothing,
    // hence three "prior" for a window of three rows.
    QTest::newRow("last on a short table") << 3 << 5 << "last" << range(1, 3) << 3 << false << true
                                           << QStringList{"last"} + repeated("prior", 3) << 0;
    // The one row is both top and bottom of the window, so the cursor already stands where a move
    // in either direction starts and no "goto" is needed. The shifts are 3 forward and 1 back,
    // together 2.
    QTest::newRow("window of one row") << 100 << 1 << "+3 -1" << QList<int>{3} << 3 << false
                                       << false << repeated("next", 3) + QStringList{"prior"} << 2;
}

void TestDataSet::moving() {
    QFETCH(int, rowCount);
    QFETCH(int, bufferCount);
    QFETCH(QString, moves);
    QFETCH(QList<int>, ids);
    QFETCH(int, activeId);
    QFETCH(bool, bof);
    QFETCH(bool, eof);
    QFETCH(QStringList, calls);
    QFETCH(int, scrolled);

    Window window(rowCount, bufferCount);
    window.DataSet.Open();
    // Drops the opening fetches, so that the expected calls are those of the moves alone.
    window.DataSet.takeCalls();
    // The window's rows and its one spare are all a move needs: none makes a buffer.
    const int recordsMade = window.DataSet.recordsMade();
    int distance = 0;
    // Shifts are added with their sign, so moves in opposite directions cancel out: "last -5 +5"
    // gives -1 and then 1, which is 0.
    connect(&window.Link, &TDataLink::Scrolled, [&distance](int by) { distance += by; });
    run(window.DataSet, moves);
    QCOMPARE(window.DataSet.calls(), calls);
    QCOMPARE(window.DataSet.windowIds(), ids);
    QCOMPARE(window.DataSet.activeId(), activeId);
    QCOMPARE(window.DataSet.ActiveRecord(), ids.indexOf(activeId));
    QCOMPARE(window.DataSet.Bof(), bof);
    QCOMPARE(window.DataSet.Eof(), eof);
    QVERIFY(!window.DataSet.IsEmpty());
    QCOMPARE(distance, scrolled);
    QCOMPARE(window.DataSet.recordsMade(), recordsMade);
}

// The cursor stands on one row only, while the window can grow at either edge. These rows show
// when a "goto" has to bring the cursor to the edge row before the next fetch, and when it is
// already there.
void TestDataSet::repositioning_data() {
    addMoveColumns();
    const QStringList last = QStringList{"last"} + repeated("prior", 4);

    // Walking forward leaves the cursor on the window's bottom row.
    QTest::newRow("up past the top after walking forward")
        << 100 << 5 << "+7 -5" << range(3, 7) << 3 << false << false
        << repeated("next", 3) + QStringList{"goto 4", "prior"} << 2;
    // After the first step past the top the cursor stands on the new top row 3, so the second
    // "prior" follows without another "goto".
    QTest::newRow("on up from the top row")
        << 100 << 5 << "+7 -6" << range(2, 6) << 2 << false << false
        << repeated("next", 3) + QStringList{"goto 4", "prior", "prior"} << 1;
    // The window is at rows 3 to 7 with the cursor on 3. Four steps stay inside, and the fifth
    // first moves the cursor to the bottom row 7 and then fetches row 8.
    QTest::newRow("down past the bottom after going up")
        << 100 << 5 << "+7 -5 +5" << range(4, 8) << 8 << false << false
        << repeated("next", 3) + QStringList{"goto 4", "prior", "goto 7", "next"} << 3;
    // Last fills the window backward and leaves the cursor on its top row.
    QTest::newRow("up past the top after last")
        << 100 << 5 << "last -5" << range(95, 99) << 95 << false << false
        << last + QStringList{"prior"} << -1;
    QTest::newRow("down past the bottom after last and up")
        << 100 << 5 << "last -5 +5" << range(96, 100) << 100 << false << false
        << last + QStringList{"prior", "goto 99", "next"} << 0;
    // Row 100 left the window on the way up, and with it went the knowledge that nothing follows.
    // After it is fetched again, one more "next" has to find the end; the last step then needs no
    // call.
    QTest::newRow("no fetch once the end is found")
        << 100 << 5 << "last -5 +5 next next" << range(96, 100) << 100 << false << true
        << last + QStringList{"prior", "goto 99", "next", "next"} << 0;
}

// MoveBy returns the signed number of rows the active row moved, which may be less than asked for
// and differs from the shift of the window. From row 1 of 8, 20 forward gives 7; from row 8, 20
// back gives -7.
void TestDataSet::moveByTellsDistanceMoved_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("activeId");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");

    QTest::newRow("forward") << "" << 3 << 3 << 4 << false << false;
    QTest::newRow("forward past the end") << "" << 20 << 7 << 8 << false << true;
    QTest::newRow("backward past the start") << "last" << -20 << -7 << 1 << true << false;
    // A distance of 0 is no try to pass an end, so both flags stay false in the middle of the
    // rows.
    QTest::newRow("nowhere") << "+2" << 0 << 0 << 3 << false << false;
}

void TestDataSet::moveByTellsDistanceMoved() {
    QFETCH(QString, before);
    QFETCH(int, distance);
    QFETCH(int, moved);
    QFETCH(int, activeId);
    QFETCH(bool, bof);
    QFETCH(bool, eof);

    Window window(8, 5);
    window.DataSet.Open();
    run(window.DataSet, before);
    QCOMPARE(window.DataSet.MoveBy(distance), moved);
    QCOMPARE(window.DataSet.activeId(), activeId);
    QCOMPARE(window.DataSet.Bof(), bof);
    QCOMPARE(window.DataSet.Eof(), eof);
}

// One "next" or "prior" gives the nearest row that still exists, so stepping over deleted rows
// adds no calls. With 3 and 4 gone, five fetches give 1, 2, 5, 6 and 7.
void TestDataSet::skippingDeletedRows_data() {
    QTest::addColumn<QList<int>>("deletedBeforeOpening");
    QTest::addColumn<QString>("moves");
    QTest::addColumn<QList<int>>("deletedAfterMoves");
    QTest::addColumn<QString>("laterMoves");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("activeId");
    QTest::addColumn<QStringList>("calls");

    // The calls are not taken after opening here, so the expected lists begin with these five.
    const QStringList open = repeated("next", 5);
    const QStringList last = QStringList{"last"} + repeated("prior", 4);
    QTest::newRow("forward, deleted before opening")
        << QList<int>{3, 4} << "" << QList<int>{} << "" << QList<int>{1, 2, 5, 6, 7} << 1 << open;
    QTest::newRow("first rows deleted")
        << QList<int>{1, 2} << "" << QList<int>{} << "" << range(3, 7) << 3 << open;
    QTest::newRow("backward, deleted before opening")
        << QList<int>{9} << "last" << QList<int>{} << "" << QList<int>{5, 6, 7, 8, 10} << 10
        << open + last;
    QTest::newRow("forward, deleted while scrolling")
        << QList<int>{} << "" << QList<int>{6, 7} << "+5" << QList<int>{2, 3, 4, 5, 8} << 8
        << open + QStringList{"next"};
    // The window holds rows 6 to 10 with the cursor on 6 when rows 4 and 5 go. The fifth step up
    // makes a single fetch, which lands on row 3.
    QTest::newRow("backward, deleted while scrolling")
        << QList<int>{} << "last" << QList<int>{4, 5} << "-5" << QList<int>{3, 6, 7, 8, 9} << 3
        << open + last + QStringList{"prior"};
    // The fifth step finds no row left below the window, so the active row stops at 5 and the
    // window keeps its rows.
    QTest::newRow("rest of the table deleted") << QList<int>{} << "" << range(6, 10) << "+5"
                                               << range(1, 5) << 5 << open + QStringList{"next"};
    QTest::newRow("every row deleted")
        << range(1, 10) << "" << QList<int>{} << "" << QList<int>{} << 0 << QStringList{"next"};
}

void TestDataSet::skippingDeletedRows() {
    QFETCH(QList<int>, deletedBeforeOpening);
    QFETCH(QString, moves);
    QFETCH(QList<int>, deletedAfterMoves);
    QFETCH(QString, laterMoves);
    QFETCH(QList<int>, ids);
    QFETCH(int, activeId);
    QFETCH(QStringList, calls);

    Window window(10, 5);
    for (int id : deletedBeforeOpening)
        window.DataSet.deleteByOthers(id);
    window.DataSet.Open();
    run(window.DataSet, moves);
    for (int id : deletedAfterMoves)
        window.DataSet.deleteByOthers(id);
    run(window.DataSet, laterMoves);
    QCOMPARE(window.DataSet.calls(), calls);
    QCOMPARE(window.DataSet.windowIds(), ids);
    QCOMPARE(window.DataSet.activeId(), activeId);
    QCOMPARE(window.DataSet.IsEmpty(), ids.isEmpty());
}

// The failing fetch is counted from the moment it is armed, after the "before" moves. For "while
// opening" nothing has run yet, so the third fetch of the opening itself fails and rows 1 and 2
// remain.
void TestDataSet::failingFetch_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("failingFetch");
    QTest::addColumn<QString>("failingMove");
    QTest::addColumn<QList<int>>("idsAfterFailure");
    QTest::addColumn<int>("activeAfterFailure");
    QTest::addColumn<QString>("laterMove");
    QTest::addColumn<QList<int>>("idsAfterLaterMove");
    QTest::addColumn<int>("activeAfterLaterMove");
    QTest::addColumn<QStringList>("laterCalls");

    // A failed fetch leaves the cursor anywhere: the next fetch onward first puts it back.
    QTest::newRow("while opening") << "" << 3 << "open" << QList<int>{1, 2} << 1 << "+2"
                                   << range(1, 3) << 3 << QStringList{"goto 2", "next"};
    // Four steps stay inside, the first fetch brings row 6 and the second fails. The move is not
    // undone: the window stays at rows 2 to 6 with row 6 active.
    QTest::newRow("while scrolling") << "open" << 2 << "+10" << range(2, 6) << 6 << "next"
                                     << range(3, 7) << 7 << QStringList{"goto 6", "next"};
    // The first fetch of "last" fails before any row has replaced the old ones, so window and
    // active row stay as they were. Trying again needs no "goto", because "last" does not depend
    // on where the cursor stands.
    QTest::newRow("fetching the last row")
        << "open +2" << 1 << "last" << range(1, 5) << 3 << "last" << range(96, 100) << 100
        << QStringList{"last"} + repeated("prior", 4);
    // Row 100 and row 99 arrive before the third fetch fails, leaving a window of two rows. Later
    // moves add the rows they need and do not first refill the window to five.
    QTest::newRow("filling back from the last row")
        << "open" << 3 << "last" << QList<int>{99, 100} << 100 << "-2" << range(98, 100) << 98
        << QStringList{"goto 99", "prior"};
    QTest::newRow("fetching the first row")
        << "open +10" << 1 << "first" << range(7, 11) << 11 << "first" << range(1, 5) << 1
        << QStringList{"first"} + repeated("next", 4);
}

void TestDataSet::failingFetch() {
    QFETCH(QString, before);
    QFETCH(int, failingFetch);
    QFETCH(QString, failingMove);
    QFETCH(QList<int>, idsAfterFailure);
    QFETCH(int, activeAfterFailure);
    QFETCH(QString, laterMove);
    QFETCH(QList<int>, idsAfterLaterMove);
    QFETCH(int, activeAfterLaterMove);
    QFETCH(QStringList, laterCalls);

    // The window is not opened here: opening is one of the moves, and in the first row of the
    // table it is the one that fails.
    Window window(100, 5);
    run(window.DataSet, before);
    window.DataSet.failFetch(failingFetch, "Communication link failure");
    // The spies start after the "before" moves, so they count only what the failing move sends.
    QSignalSpy dataChanged(&window.Link, &TDataLink::DataChanged);
    QSignalSpy scrolled(&window.Link, &TDataLink::Scrolled);
    QCOMPARE(errorOf([&] { run(window.DataSet, failingMove); }),
             QString("Communication link failure"));
    // The rows fetched before the failure stay, and the controls hear of them once: as new rows
    // or, when the window moved before the failure, as a scroll.
    QVERIFY(window.DataSet.Active());
    QCOMPARE(window.DataSet.windowIds(), idsAfterFailure);
    QCOMPARE(window.DataSet.activeId(), activeAfterFailure);
    // The sum is tested because the table mixes both cases: "while scrolling" has shifted the
    // window before the failure, while "while opening" has only new rows to tell of.
    QCOMPARE(dataChanged.count() + scrolled.count(), 1);

    window.DataSet.takeCalls();
    run(window.DataSet, laterMove);
    QCOMPARE(window.DataSet.calls(), laterCalls);
    QCOMPARE(window.DataSet.windowIds(), idsAfterLaterMove);
    QCOMPARE(window.DataSet.activeId(), activeAfterLaterMove);
}

void TestDataSet::failedFirstFetchLeavesNowhereToMove() {
    // A statement that took effect but gives no rows to fetch: open, empty, and at both ends, so
    // the controls offer no move.
    Window window(100, 5);
    // The very first fetch fails, so no row is kept, unlike a failure later in the opening. Open()
    // passes the error on but leaves the data set active.
    window.DataSet.failFetch(1, "Invalid cursor state");
    QCOMPARE(errorOf([&] { window.DataSet.Open(); }), QString("Invalid cursor state"));
    QVERIFY(window.DataSet.Active());
    QVERIFY(window.DataSet.IsEmpty());
    QVERIFY(window.DataSet.Bof());
    QVERIFY(window.DataSet.Eof());
}

void TestDataSet::forwardOnlyCursor() {
    Window window(100, 5);
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.setForwardOnly(true);
    dataSet.Open();
    run(dataSet, "+7");
    // Five fetches of the opening and three for the steps beyond row 5.
    QCOMPARE(dataSet.takeCalls(), repeated("next", 8));
    QCOMPARE(dataSet.windowIds(), range(4, 8));

    // Moves among rows the window holds need no cursor work, so even a cursor that cannot go back
    // allows them.
    run(dataSet, "-4");
    QCOMPARE(dataSet.activeId(), 4);
    QCOMPARE(dataSet.takeCalls(), QStringList{});

    // Scrolling back past the window needs the cursor back on its top row, which it refuses.
    QCOMPARE(errorOf([&] { dataSet.Prior(); }), QString("Fetch type out of range"));
    QCOMPARE(dataSet.takeCalls(), QStringList{"goto 4"});
    QCOMPARE(dataSet.windowIds(), range(4, 8));
    QCOMPARE(dataSet.activeId(), 4);

    // The refused move left the cursor on the bottom row: scrolling forward goes on from there.
    run(dataSet, "+5");
    // Four steps lead from row 4 to row 8 and the fifth fetches row 9. There is no "goto" here, in
    // contrast to what follows a failed fetch: a refused "goto" keeps the known place of the
    // cursor.
    QCOMPARE(dataSet.takeCalls(), QStringList{"next"});
    QCOMPARE(dataSet.windowIds(), range(5, 9));
    QCOMPARE(dataSet.activeId(), 9);
    QVERIFY(!dataSet.Eof());

    // Last and First are refused as well, and must not empty the window before they know that the
    // cursor can follow. The rows already fetched stay usable, as the two steps back below show.
    QCOMPARE(errorOf([&] { dataSet.Last(); }), QString("Fetch type out of range"));
    QCOMPARE(dataSet.windowIds(), range(5, 9));
    QCOMPARE(dataSet.activeId(), 9);
    QCOMPARE(errorOf([&] { dataSet.First(); }), QString("Fetch type out of range"));
    QCOMPARE(dataSet.windowIds(), range(5, 9));
    run(dataSet, "-2");
    QCOMPARE(dataSet.activeId(), 7);
}

void TestDataSet::bufferCountChanges_data() {
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("moves");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("activeId");
    QTest::addColumn<QStringList>("calls");

    // Each window starts at 5 rows.
    QTest::newRow("growing fetches onward")
        << 100 << "" << QList<int>{8} << range(1, 8) << 1 << repeated("next", 3);
    // The end is known to be at row 100, so the three missing rows come from above: 95, 94 and 93.
    QTest::newRow("growing at the end fetches backward")
        << 100 << "last" << QList<int>{8} << range(93, 100) << 100 << repeated("prior", 3);
    // The steps back left the window at rows 3 to 7 with the cursor on the top row. Growing goes
    // on from the bottom, so the cursor is first put on row 7 and then brings 8, 9 and 10.
    QTest::newRow("growing puts the cursor back first")
        << 100 << "+7 -5" << QList<int>{8} << range(3, 10) << 3
        << QStringList{"goto 7"} + repeated("next", 3);
    // Rows 6 and 7 arrive and the third fetch finds the end. No "prior" follows, since the window
    // already begins at the first row.
    QTest::newRow("growing past the last row")
        << 7 << "" << QList<int>{10} << range(1, 7) << 1 << repeated("next", 3);
    // Opening found both ends of the three rows, so asking for more room costs no call.
    QTest::newRow("growing a window that holds every row")
        << 3 << "" << QList<int>{8} << range(1, 3) << 1 << QStringList{};
    // Six fetches back: rows 5 to 1, and one that finds the start. The window then holds ten rows
    // although twelve are wanted.
    QTest::newRow("growing from the last row up to the first")
        << 10 << "last" << QList<int>{12} << range(1, 10) << 10 << repeated("prior", 6);
    // Shrinking drops rows from the bottom as long as the active row keeps its place in the
    // window.
    QTest::newRow("shrinking above the active row")
        << 100 << "+1" << QList<int>{2} << range(1, 2) << 2 << QStringList{};
    // Cutting from the bottom alone would lose row 5, so rows go from the top, just enough to
    // leave the active row on the last line.
    QTest::newRow("shrinking with the active row at the bottom")
        << 100 << "+4" << QList<int>{2} << range(4, 5) << 5 << QStringList{};
    QTest::newRow("shrinking around the active row")
        << 100 << "+3" << QList<int>{2} << range(3, 4) << 4 << QStringList{};
    QTest::newRow("shrinking to the active row")
        << 100 << "+2" << QList<int>{1} << QList<int>{3} << 3 << QStringList{};
    // Shrinking to two rows leaves the cursor on row 5, outside the window. Growing again
    // therefore goes back to row 2 before it fetches 3 and 4.
    QTest::newRow("shrinking, then growing again") << 100 << "" << QList<int>{2, 4} << range(1, 4)
                                                   << 1 << QStringList{"goto 2", "next", "next"};
}

void TestDataSet::bufferCountChanges() {
    QFETCH(int, rowCount);
    QFETCH(QString, moves);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, ids);
    QFETCH(int, activeId);
    QFETCH(QStringList, calls);

    Window window(rowCount, 5);
    window.DataSet.Open();
    run(window.DataSet, moves);
    window.DataSet.takeCalls();
    QSignalSpy dataChanged(&window.Link, &TDataLink::DataChanged);
    for (int count : counts)
        window.Link.SetBufferCount(count);
    QCOMPARE(window.DataSet.BufferCount(), counts.last());
    QCOMPARE(window.DataSet.calls(), calls);
    QCOMPARE(window.DataSet.windowIds(), ids);
    QCOMPARE(window.DataSet.activeId(), activeId);
    // One notification for each change of size, whether or not it fetched rows.
    QCOMPARE(dataChanged.count(), counts.size());
    // A resized window is ready for moves, too: neither end of the rows makes a buffer.
    const int recordsMade = window.DataSet.recordsMade();
    window.DataSet.Last();
    window.DataSet.First();
    QCOMPARE(window.DataSet.recordsMade(), recordsMade);
}

void TestDataSet::bufferCountFollowsLinks() {
    MemoryCursorDataSet dataSet(100);
    TDataSource source;
    TDataLink grid(nullptr);
    TDataLink navigator(nullptr);
    navigator.SetDataSource(&source);

    // A control may size itself before its source has a data set.
    grid.SetBufferCount(6);
    grid.SetDataSource(&source);
    source.SetDataSet(&dataSet);
    QCOMPARE(dataSet.BufferCount(), 6);
    dataSet.Open();
    QCOMPARE(dataSet.windowIds(), range(1, 6));

    // The data set keeps the largest window any control wants.
    navigator.SetBufferCount(3);
    QCOMPARE(dataSet.BufferCount(), 6);
    grid.SetBufferCount(8);
    QCOMPARE(dataSet.windowIds(), range(1, 8));

    // A link that leaves its source no longer counts, so the window falls to what the remaining
    // link wants.
    grid.SetDataSource(nullptr);
    QCOMPARE(dataSet.BufferCount(), 3);
    QCOMPARE(dataSet.windowIds(), range(1, 3));

    source.SetDataSet(nullptr);
    // With no link left the window keeps one row, not none, so an open data set still has its
    // active row.
    QCOMPARE(dataSet.BufferCount(), 1);
    QCOMPARE(dataSet.windowIds(), QList<int>{1});
}

// ---------------------------------------------------------------------------------------------
// Changing rows

void TestDataSet::readOnlyRefusals_data() {
    QTest::addColumn<QString>("change");
    // The names double as the row titles and as the keys of the chain of comparisons in
    // readOnlyRefusals(), where the last branch takes "SetFieldValue".
    for (const char* change : {"Edit", "Insert", "Append", "Delete", "SetFieldValue"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestDataSet::readOnlyRefusals() {
    QFETCH(QString, change);

    Window window(10, 5);
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.Open();
    dataSet.MoveBy(1);
    dataSet.takeCalls();
    QVERIFY(!dataSet.CanModify());
    QSignalSpy stateChanged(&dataSet, &TDataSet::StateChanged);
    QSignalSpy dataChanged(&dataSet, &TDataSet::DataChanged);

    const std::function<void()> action = [&] {
        if (change == "Edit")
            dataSet.Edit();
        else if (change == "Insert")
            dataSet.Insert();
        else if (change == "Append")
            dataSet.Append();
        else if (change == "Delete")
            dataSet.Delete();
        else
            dataSet.SetFieldValue(1, "changed");
    };
    QCOMPARE(errorOf<EDatabaseError>(action), QString("Cannot modify a read-only dataset"));
    QCOMPARE(dataSet.State(), TDataSetState::dsBrowse);
    // An empty list matters most for Append, which normally begins by going to the last row. The
    // refusal has to come before that, or the window would move although nothing may change.
    QCOMPARE(dataSet.calls(), QStringList{});
    QCOMPARE(dataSet.windowIds(), range(1, 5));
    QCOMPARE(dataSet.activeId(), 2);
    QCOMPARE(dataSet.ActiveFieldValue(1), QVariant("row 2"));
    QCOMPARE(stateChanged.count(), 0);
    QCOMPARE(dataChanged.count(), 0);
}

void TestDataSet::editAndPost() {
    EditableWindow window;
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.MoveBy(2);
    dataSet.takeCalls();
    QSignalSpy stateChanged(&window.Link, &TDataLink::StateChanged);

    dataSet.Edit();
    QCOMPARE(dataSet.State(), TDataSetState::dsEdit);
    QCOMPARE(stateChanged.count(), 1);
    QVERIFY(!dataSet.FieldModified(0));
    QVERIFY(!dataSet.FieldModified(1));

    dataSet.SetFieldValue(1, "renamed");
    QVERIFY(dataSet.FieldModified(1));
    QVERIFY(!dataSet.FieldModified(0));
    QCOMPARE(dataSet.ActiveFieldValue(1), QVariant("renamed"));
    // The typed value lives in the window's row until Post; the stored row keeps its old name
    // until then.
    QCOMPARE(dataSet.storedRow(3)->Name, QString("row 3"));

    // The starting text can be replaced only by the callback. An empty list afterwards proves two
    // things at once: the control was asked for its value, and nothing had been sent by then.
    QStringList callsWhenRequested{"(not requested)"};
    window.Link.SetOnUpdateData([&] { callsWhenRequested = dataSet.calls(); });
    dataSet.Post();
    QCOMPARE(callsWhenRequested, QStringList{});
    // Only the changed column is sent. ID was not touched and does not appear.
    QCOMPARE(dataSet.calls(), QStringList{"update 3 NAME"});
    QCOMPARE(dataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(stateChanged.count(), 2);
    QVERIFY(!dataSet.FieldModified(1));
    QCOMPARE(dataSet.storedRow(3)->Name, QString("renamed"));
    QCOMPARE(dataSet.windowIds(), range(1, 5));
    QCOMPARE(dataSet.ActiveFieldValue(1), QVariant("renamed"));
}

void TestDataSet::valueHandedOverBeforePostIsPosted() {
    EditableWindow window;
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.MoveBy(2);
    dataSet.takeCalls();
    // An editor hands over what is typed in it only when asked.
    window.Link.SetOnUpdateData([&] { dataSet.FindField("name")->SetValue("typed"); });
    // No value has changed when Post is called. It has to ask the control first and only then see
    // whether there is something to send, or the typed text would be lost.
    dataSet.Edit();
    dataSet.Post();
    QCOMPARE(dataSet.calls(), QStringList{"update 3 NAME"});
    QCOMPARE(dataSet.storedRow(3)->Name, QString("typed"));
    QCOMPARE(dataSet.State(), TDataSetState::dsBrowse);

    // A value the control cannot hand over stops the post with its error.
    window.Link.SetOnUpdateData([] { throw EDatabaseError("not a valid integer"); });
    dataSet.SetFieldValue(1, "pending");
    // The error from the control passes through Post before any update is sent: the stored name
    // stays "typed", "pending" is not written, and the row remains in editing.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dataSet.Post());
    QCOMPARE(dataSet.State(), TDataSetState::dsEdit);
    QCOMPARE(dataSet.storedRow(3)->Name, QString("typed"));
}

void TestDataSet::rowAddedOutsideTheCursorKeepsItsPlace() {
    EditableWindow window(10, 5, true);
    MemoryCursorDataSet& dataSet = window.DataSet;
    // A new row at the window's end: fetching onward starts from the row above it.
    dataSet.MoveBy(4);
    // The new row takes the place of row 5, which slips out at the bottom of the window. Row 5 is
    // therefore the next one fetched.
    dataSet.Insert();
    dataSet.SetFieldValue(0, 60);
    dataSet.Post();
    QCOMPARE(dataSet.windowIds(), (QList<int>{1, 2, 3, 4, 60}));
    dataSet.takeCalls();
    QCOMPARE(dataSet.MoveBy(1), 1);
    QCOMPARE(dataSet.windowIds(), (QList<int>{2, 3, 4, 60, 5}));
    // The cursor cannot be put on row 60, which it does not hold. It goes to row 4, the nearest
    // row above that it knows, and the fetch onward gives row 5.
    QCOMPARE(dataSet.takeCalls(), (QStringList{"goto 4", "next"}));

    // A new row at the window's top: fetching backward starts from the row below it.
    dataSet.Last();
    // Four steps up from row 10 make row 6 the active one, at the top of the window, so the new
    // row lands above it and row 10 slips out.
    dataSet.MoveBy(-4);
    dataSet.Insert();
    dataSet.SetFieldValue(0, 50);
    dataSet.Post();
    QCOMPARE(dataSet.windowIds(), (QList<int>{50, 6, 7, 8, 9}));
    dataSet.takeCalls();
    QCOMPARE(dataSet.MoveBy(-1), -1);
    QCOMPARE(dataSet.windowIds(), (QList<int>{5, 50, 6, 7, 8}));
    QCOMPARE(dataSet.takeCalls(), (QStringList{"goto 6", "prior"}));

    // Out of the window, a new row does not come back until the data set opens again.
    dataSet.First();
    dataSet.Last();
    QCOMPARE(dataSet.windowIds(), range(6, 10));
    QVERIFY(dataSet.storedRow(50));
}

void TestDataSet::windowOfAddedRowsOnly() {
    EditableWindow window(0, 5, true);
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.Append();
    dataSet.SetFieldValue(0, 7);
    dataSet.Post();
    // Insert puts the new row above the active one, so 8 comes before 7.
    dataSet.Insert();
    dataSet.SetFieldValue(0, 8);
    dataSet.Post();
    QCOMPARE(dataSet.windowIds(), (QList<int>{8, 7}));
    dataSet.takeCalls();
    // No row of the window is in the cursor: nothing to fetch on from, and no failure.
    QCOMPARE(dataSet.MoveBy(1), 1);
    QCOMPARE(dataSet.MoveBy(1), 0);
    QVERIFY(dataSet.Eof());
    QCOMPARE(dataSet.MoveBy(-1), -1);
    QCOMPARE(dataSet.MoveBy(-1), 0);
    QVERIFY(dataSet.Bof());
    QCOMPARE(dataSet.takeCalls(), QStringList{});
}

void TestDataSet::cancelRestoresOldValues() {
    EditableWindow window;
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.MoveBy(2);
    dataSet.takeCalls();

    // Changing a value starts editing.
    dataSet.SetFieldValue(0, 99);
    QCOMPARE(dataSet.State(), TDataSetState::dsEdit);
    dataSet.SetFieldValue(1, "changed");
    dataSet.Cancel();
    QCOMPARE(dataSet.State(), TDataSetState::dsBrowse);
    // Cancel brings back both columns from the values held before the change, without reading the
    // row again, as the empty list of calls shows.
    QCOMPARE(dataSet.ActiveFieldValue(0), QVariant(3));
    QCOMPARE(dataSet.ActiveFieldValue(1), QVariant("row 3"));
    QVERIFY(!dataSet.FieldModified(0));
    QVERIFY(!dataSet.FieldModified(1));
    QCOMPARE(dataSet.calls(), QStringList{});
    QCOMPARE(dataSet.storedRow(3)->Name, QString("row 3"));
}

void TestDataSet::postWithoutChanges_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("activeId");
    QTest::addColumn<QStringList>("calls");

    // The new row at the end pushes row 6 out of the window. When it is dropped, the window has
    // room again and fetches row 6 from its top row: "goto 7", then "prior".
    const QStringList appendCalls =
        QStringList{"last"} + repeated("prior", 4) + QStringList{"goto 7", "prior"};
    QTest::newRow("edit") << "Edit" << false << range(1, 5) << 3 << QStringList{};
    // Dropping an inserted row gives back rows 1 to 5 without any fetch, unlike an appended one.
    QTest::newRow("insert") << "Insert" << false << range(1, 5) << 3 << QStringList{};
    // Append goes to the end first; the dropped new row leaves room for one more old one.
    QTest::newRow("append") << "Append" << false << range(6, 10) << 10 << appendCalls;
    // A new row typed into and emptied again holds nothing to send.
    QTest::newRow("insert, emptied again") << "Insert" << true << range(1, 5) << 3 << QStringList{};
    QTest::newRow("append, emptied again") << "Append" << true << range(6, 10) << 10 << appendCalls;
}

void TestDataSet::postWithoutChanges() {
    QFETCH(QString, change);
    QFETCH(bool, emptied);
    QFETCH(QList<int>, ids);
    QFETCH(int, activeId);
    QFETCH(QStringList, calls);

    EditableWindow window;
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.MoveBy(2);
    dataSet.takeCalls();
    if (change == "Edit")
        dataSet.Edit();
    else if (change == "Insert")
        dataSet.Insert();
    else
        dataSet.Append();
    QVERIFY(dataSet.Editing());
    if (emptied) {
        dataSet.SetFieldValue(0, 12);
        dataSet.SetFieldValue(1, "typed");
        dataSet.SetFieldValue(0, QVariant());
        dataSet.SetFieldValue(1, QVariant());
    }
    dataSet.Post();
    QCOMPARE(dataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(dataSet.calls(), calls);
    QCOMPARE(dataSet.windowIds(), ids);
    QCOMPARE(dataSet.activeId(), activeId);
}

void TestDataSet::insertAndPost_data() {
    QTest::addColumn<int>("countWhileInserting");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("window unchanged") << 5 << QList<int>{1, 2, 42, 3, 4} << QStringList{};
    // A new row has no place in the cursor until it is posted: the window is fitted then.
    QTest::newRow("window shrunk meanwhile") << 3 << QList<int>{1, 2, 42} << QStringList{};
    // Row 5, pushed down by the new row, comes back without being fetched. The fetches go on from
    // it and bring only 6 and 7, which with the new row makes eight.
    QTest::newRow("window grown meanwhile")
        << 8 << QList<int>{1, 2, 42, 3, 4, 5, 6, 7} << QStringList{"goto 5", "next", "next"};
}

void TestDataSet::insertAndPost() {
    QFETCH(int, countWhileInserting);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, calls);

    EditableWindow window;
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.MoveBy(2);
    dataSet.takeCalls();

    dataSet.Insert();
    QCOMPARE(dataSet.State(), TDataSetState::dsInsert);
    // The new row takes the active place and pushes the old row 3 one down, so the place stays 2
    // while the row in it changes.
    QCOMPARE(dataSet.ActiveRecord(), 2);
    QVERIFY(dataSet.ActiveFieldValue(0).isNull());
    QVERIFY(dataSet.ActiveFieldValue(1).isNull());
    dataSet.SetFieldValue(0, 42);
    dataSet.SetFieldValue(1, "new");
    window.Link.SetBufferCount(countWhileInserting);
    // Neither inserting nor resizing touches the cursor while the new row is pending. The fetches
    // for a grown window come after the insert is sent.
    QCOMPARE(dataSet.calls(), QStringList{});

    dataSet.Post();
    QCOMPARE(dataSet.calls(), QStringList{"insert 42 ID,NAME"} + calls);
    QCOMPARE(dataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(dataSet.windowIds(), ids);
    QCOMPARE(dataSet.activeId(), 42);
    QCOMPARE(dataSet.storedRow(42)->Name, QString("new"));
}

void TestDataSet::appendAndPost() {
    EditableWindow window;
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.takeCalls();

    dataSet.Append();
    QCOMPARE(dataSet.State(), TDataSetState::dsInsert);
    QVERIFY(dataSet.Eof());
    // The pending row counts as one of the window's five, so it stands at place 4, and Eof is
    // already true.
    QCOMPARE(dataSet.RecordCount(), 5);
    QCOMPARE(dataSet.ActiveRecord(), 4);
    dataSet.SetFieldValue(1, "appended");
    dataSet.Post();
    // ID was left empty, so only NAME is sent. The row then shows the id the table gave it, 11,
    // without being fetched.
    QCOMPARE(dataSet.calls(),
             QStringList{"last"} + repeated("prior", 4) + QStringList{"insert 11 NAME"});
    QCOMPARE(dataSet.windowIds(), QList<int>({7, 8, 9, 10, 11}));
    QCOMPARE(dataSet.activeId(), 11);
    QCOMPARE(dataSet.storedRow(11)->Name, QString("appended"));

    dataSet.takeCalls();
    // The appended row is known to be the last, so a further step needs no fetch to find the end.
    dataSet.Next();
    QVERIFY(dataSet.Eof());
    QCOMPARE(dataSet.calls(), QStringList{});
}

void TestDataSet::failingPostKeepsTypedValues_data() {
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<TDataSetState>("state");
    QTest::addColumn<QString>("post");

    QTest::newRow("edit") << false << TDataSetState::dsEdit << "update 3 NAME";
    QTest::newRow("insert") << true << TDataSetState::dsInsert << "insert 11 NAME";
}

void TestDataSet::failingPostKeepsTypedValues() {
    QFETCH(bool, inserting);
    QFETCH(TDataSetState, state);
    QFETCH(QString, post);

    EditableWindow window;
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.MoveBy(2);
    dataSet.takeCalls();
    // For the edit case nothing is called here, because setting the value starts editing by
    // itself.
    if (inserting)
        dataSet.Insert();
    dataSet.SetFieldValue(1, "typed");
    dataSet.failPost("Row is locked");
    QCOMPARE(errorOf([&] { dataSet.Post(); }), QString("Row is locked"));
    QCOMPARE(dataSet.State(), state);
    QCOMPARE(dataSet.ActiveFieldValue(1), QVariant("typed"));
    QVERIFY(dataSet.FieldModified(1));
    QVERIFY(!dataSet.FieldModified(0));
    // A post that fails leaves no entry, so the single entry checked after the second try is the
    // one that succeeded.
    QCOMPARE(dataSet.calls(), QStringList{});

    // It can be posted again once the cause is gone.
    dataSet.failPost({});
    dataSet.Post();
    QCOMPARE(dataSet.calls(), QStringList{post});
    QCOMPARE(dataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(dataSet.ActiveFieldValue(1), QVariant("typed"));
}

void TestDataSet::failedPostLeavesNoFalseCursorPlace() {
    // The failed post put the cursor on the edited row; the next fetch beyond the window must
    // not go on from there.
    EditableWindow window(12, 5);
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.MoveBy(1);
    dataSet.SetFieldValue(1, "typed");
    dataSet.failPost("Row is locked");
    QCOMPARE(errorOf([&] { dataSet.Post(); }), QString("Row is locked"));
    dataSet.Cancel();
    // The window holds rows 1 to 5, so the step beyond row 5 needs row 6. Going on from the edited
    // row 2 would fetch row 3 instead, and the list of walked ids would show it a second time. The
    // loop ends when MoveBy returns 0 after row 12.
    QList<int> walked{dataSet.activeId()};
    while (dataSet.MoveBy(1) == 1)
        walked << dataSet.activeId();
    QCOMPARE(walked, range(2, 12));
}

void TestDataSet::unwritableCellRefusesChanges() {
    EditableWindow window;
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.setUnwritableName(2);
    // The first argument is the row's place in the window, the second the column. The refusal
    // holds for one cell: NAME of row 2, but not NAME of row 1 or ID of row 2.
    QVERIFY(!dataSet.FieldReadOnly(0, 1));
    QVERIFY(dataSet.FieldReadOnly(1, 1));
    QVERIFY(!dataSet.FieldReadOnly(1, 0));
    dataSet.MoveBy(1);
    QCOMPARE(errorOf([&] { dataSet.SetFieldValue(1, "typed"); }),
             QString("Field 'NAME' cannot be modified"));
    // The refusal comes before the switch to editing, so no edit is left open. The other column of
    // the same row can still be changed and posted.
    QCOMPARE(dataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(dataSet.ActiveFieldValue(1), QVariant("row 2"));
    dataSet.SetFieldValue(0, 20);
    dataSet.Post();
    QCOMPARE(dataSet.calls().last(), QString("update 2 ID"));
}

void TestDataSet::deleting_data() {
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("bufferCount");
    QTest::addColumn<QString>("moves");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("activeId");
    QTest::addColumn<QStringList>("calls");

    // The row below takes the active place, here row 4. Deleting leaves the cursor off the bottom
    // row, so it is put on row 5 before it fetches row 6 to fill the window.
    QTest::newRow("inside a full window") << 10 << 5 << "+2" << QList<int>{1, 2, 4, 5, 6} << 4
                                          << QStringList{"delete 3", "goto 5", "next"};
    // Nothing follows row 10, so the row above becomes active and the window is filled from its
    // top: row 6, then back to row 5.
    QTest::newRow("the last row") << 10 << 5 << "last" << range(5, 9) << 9
                                  << QStringList{"delete 10", "goto 6", "prior"};
    // Both ends are known from the opening, so the gap is closed without a fetch.
    QTest::newRow("a row of a table the window holds")
        << 3 << 5 << "+1" << QList<int>{1, 3} << 3 << QStringList{"delete 2"};
    QTest::newRow("the only row") << 1 << 5 << "" << QList<int>{} << 0 << QStringList{"delete 1"};
    // A one-row window has only the deleted row to fetch its neighbour from.
    QTest::newRow("one-row window")
        << 10 << 1 << "+2" << QList<int>{4} << 4 << QStringList{"delete 3", "goto 3", "next"};
    // No row follows, so the neighbour is sought above, again starting from the place of the
    // deleted row.
    QTest::newRow("one-row window on the last row")
        << 10 << 1 << "last" << QList<int>{9} << 9 << QStringList{"delete 10", "goto 10", "prior"};
    // Opening filled this window with one fetch and never looked for a second row, so a fetch is
    // needed to learn that nothing is left. With a window of five the end was already known and
    // the delete alone is enough.
    QTest::newRow("one-row window on the only row")
        << 1 << 1 << "" << QList<int>{} << 0 << QStringList{"delete 1", "goto 1", "next"};
}

void TestDataSet::deleting() {
    QFETCH(int, rowCount);
    QFETCH(int, bufferCount);
    QFETCH(QString, moves);
    QFETCH(QList<int>, ids);
    QFETCH(int, activeId);
    QFETCH(QStringList, calls);

    EditableWindow window(rowCount, bufferCount);
    MemoryCursorDataSet& dataSet = window.DataSet;
    run(dataSet, moves);
    // Kept before the delete, because activeId() tells of the neighbour afterwards.
    const int deleted = dataSet.activeId();
    dataSet.takeCalls();
    QSignalSpy dataChanged(&window.Link, &TDataLink::DataChanged);

    dataSet.Delete();
    QCOMPARE(dataSet.calls(), calls);
    QCOMPARE(dataSet.windowIds(), ids);
    QCOMPARE(dataSet.activeId(), activeId);
    // For an emptied table the expected id is 0, which is not in the empty list, so indexOf gives
    // the same -1 as ActiveRecord.
    QCOMPARE(dataSet.ActiveRecord(), ids.indexOf(activeId));
    QVERIFY(!dataSet.storedRow(deleted));
    QCOMPARE(dataChanged.count(), 1);
    QCOMPARE(dataSet.IsEmpty(), ids.isEmpty());
    if (ids.isEmpty()) {
        QVERIFY(dataSet.Bof());
        QVERIFY(dataSet.Eof());
    }
}

void TestDataSet::movingWhileEditingPosts_data() {
    QTest::addColumn<QString>("moves");
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("activeId");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("edited row inside the window")
        << "+2" << false << range(1, 5) << 4 << QStringList{"update 3 NAME"};
    // The update comes first, then the move. Posting has moved the cursor, so it is put back on
    // row 5 before fetching row 6, although it had stood there since the opening.
    QTest::newRow("edited row at the bottom")
        << "+4" << false << range(2, 6) << 6 << QStringList{"update 5 NAME", "goto 5", "next"};
    // The new row is posted as 11 at the place of row 3, and the step then goes to row 3 just
    // below it.
    QTest::newRow("new row") << "+2" << true << QList<int>{1, 2, 11, 3, 4} << 3
                             << QStringList{"insert 11 NAME"};
}

void TestDataSet::movingWhileEditingPosts() {
    QFETCH(QString, moves);
    QFETCH(bool, inserting);
    QFETCH(QList<int>, ids);
    QFETCH(int, activeId);
    QFETCH(QStringList, calls);

    EditableWindow window;
    MemoryCursorDataSet& dataSet = window.DataSet;
    run(dataSet, moves);
    dataSet.takeCalls();
    if (inserting)
        dataSet.Insert();
    dataSet.SetFieldValue(1, "typed");
    // Moving posts the pending change by itself; the test never calls Post.
    dataSet.Next();
    QCOMPARE(dataSet.calls(), calls);
    QCOMPARE(dataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(dataSet.windowIds(), ids);
    QCOMPARE(dataSet.activeId(), activeId);
}

void TestDataSet::closeDropsPendingChange_data() {
    QTest::addColumn<bool>("inserting");
    QTest::newRow("edit") << false;
    QTest::newRow("insert") << true;
}

void TestDataSet::closeDropsPendingChange() {
    QFETCH(bool, inserting);

    EditableWindow window;
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.MoveBy(2);
    if (inserting)
        dataSet.Insert();
    dataSet.SetFieldValue(1, "typed");
    dataSet.takeCalls();

    dataSet.Close();
    // Closing does not send the change, in contrast to moving away from the row.
    QCOMPARE(dataSet.calls(), QStringList{});
    QCOMPARE(dataSet.State(), TDataSetState::dsInactive);
    QCOMPARE(dataSet.storedRow(3)->Name, QString("row 3"));
    QVERIFY(!dataSet.storedRow(11));
    // A closed data set has no fields and no rows.
    QCOMPARE(dataSet.FieldCount(), 0);
    QCOMPARE(dataSet.FieldNames(), QStringList{});
    QVERIFY(!dataSet.FindField("NAME"));
    QVERIFY(dataSet.IsEmpty());
    QCOMPARE(dataSet.ActiveRecord(), -1);
    QVERIFY(!dataSet.ActiveFieldValue(0).isValid());
    // Both flags are false on a closed data set, whereas an open one without rows has both true.
    QVERIFY(!dataSet.Bof());
    QVERIFY(!dataSet.Eof());
    QVERIFY(!dataSet.FieldModified(1));

    dataSet.Open();
    QCOMPARE(dataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(dataSet.windowIds(), range(1, 5));
    QCOMPARE(dataSet.FieldValue(2, 1), QVariant("row 3"));
}

void TestDataSet::openAndCloseNotifyOnce() {
    Window window(10, 5);
    Notices notices(window.Link);

    // Followed only once something connects to them, the data set's own signals say the same.
    Notices ownNotices(window.DataSet);

    window.DataSet.Open();
    QCOMPARE(notices.Names, OpenAndCloseNotices);
    QCOMPARE(ownNotices.Names, OpenAndCloseNotices);
    notices.Names.clear();
    ownNotices.Names.clear();

    window.DataSet.Close();
    QCOMPARE(notices.Names, OpenAndCloseNotices);
    QCOMPARE(ownNotices.Names, OpenAndCloseNotices);
    // A lost connection announces the close through the event loop. An ordinary Close has told
    // everything at once, so running the posted events must add nothing.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(notices.Names, OpenAndCloseNotices);
}

void TestDataSet::recordWindowKeepsOrder() {
    // Rows go in and out at both ends, past the ring's wrap and its growth, and in the middle.
    TRecordWindow window;
    // Serves as the model: the same steps are done on both containers and the results compared.
    std::deque<int> expected;
    int next = 0;
    const auto check = [&] {
        QCOMPARE(window.Count(), int(expected.size()));
        for (int i = 0; i < window.Count(); ++i)
            QCOMPARE(static_cast<NumberedRecord&>(window[i]).Number, expected[size_t(i)]);
    };
    // Takes the record over by value, so it is freed when the lambda returns, after its number has
    // been read.
    const auto taken = [](TRecordWindow::RecordPtr record) {
        return static_cast<NumberedRecord&>(*record).Number;
    };
    // A round adds 13 records and takes away 9, so 4, 8 and 12 remain after the three rounds, with
    // peaks of 13, 17 and 21. Later rounds thus start with records already in place and reach
    // sizes not seen before.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 6; ++i) {
            // The number is used for the window first and raised only when the model takes it, so
            // both hold the same one and no number occurs twice.
            window.PushFront(std::make_unique<NumberedRecord>(next));
            expected.push_front(next++);
            window.PushBack(std::make_unique<NumberedRecord>(next));
            expected.push_back(next++);
        }
        check();
        window.Insert(3, std::make_unique<NumberedRecord>(next));
        expected.insert(expected.begin() + 3, next++);
        check();
        QCOMPARE(window.IndexOf(&window[5]), 5);
        // The expected number is read before the model erases its own entry in the next step;
        // swapping the two would compare with the following record.
        QCOMPARE(taken(window.Remove(5)), expected[5]);
        expected.erase(expected.begin() + 5);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(taken(window.PopFront()), expected.front());
            expected.pop_front();
            QCOMPARE(taken(window.PopBack()), expected.back());
            expected.pop_back();
        }
        check();
    }
    const NumberedRecord outside(-1);
    // A record that is not in the window gives -1, not an error.
    QCOMPARE(window.IndexOf(&outside), -1);
}

void TestDataSet::closeWhenConnectionLost() {
    Window window(10, 5);
    Notices notices(window.Link);
    window.DataSet.Open();
    notices.Names.clear();

    // The controls hear of it from the event loop, not from inside the failing call.
    window.DataSet.loseConnection();
    // The data set itself is closed at once, with its fields gone, even though the controls have
    // not yet been told.
    QVERIFY(!window.DataSet.Active());
    QCOMPARE(window.DataSet.FieldCount(), 0);
    QCOMPARE(notices.Names, QStringList{});
    QCoreApplication::sendPostedEvents();
    QCOMPARE(notices.Names, OpenAndCloseNotices);

    // Opened again before the event loop ran: the close is old news.
    window.DataSet.Open();
    window.DataSet.loseConnection();
    window.DataSet.Open();
    // Removes the notices of the openings, so that anything arriving afterwards can come only from
    // the close still waiting in the event loop. Telling the controls of it now would describe a
    // data set that is open again.
    notices.Names.clear();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(notices.Names, QStringList{});
    QVERIFY(window.DataSet.Active());
}

void TestDataSet::activeRecordFields() {
    EditableWindow window;
    MemoryCursorDataSet& dataSet = window.DataSet;
    dataSet.MoveBy(2);

    // Names are found without regard to case: the columns are "ID" and "NAME".
    TField* id = dataSet.FindField("id");
    TField* name = dataSet.FindField("Name");
    QVERIFY(id && name);
    QCOMPARE(id->Index(), 0);
    QCOMPARE(id->DisplayText(), QString("3"));
    QCOMPARE(name->DisplayText(), QString("row 3"));
    QVERIFY(!name->IsNull());

    dataSet.Insert();
    // The field found before the insert is still good and now shows the new row. A field follows
    // the active row and holds no value of its own row.
    QVERIFY(name->IsNull());
    QCOMPARE(name->DisplayText(), QString());
    // Setting a value through the field is the same change as SetFieldValue on the data set, so
    // the column counts as modified.
    name->SetValue("new");
    QCOMPARE(name->DisplayText(), QString("new"));
    QVERIFY(dataSet.FieldModified(name->Index()));
}

// Makes a QCoreApplication without a user interface, which the tests that run posted events need.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
