#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "TDataSource.h"
#include "TExceptionRoute.h"
#include "TTestDataSet.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QTimer>
#include "ModalWindows.h"

#include <QtTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(TDataSetState)
Q_DECLARE_METATYPE(TNavigateBtn)

using testsupport::AnswerNextBox;

namespace {

constexpr TNavigateBtn AllButtons[] = {
    TNavigateBtn::nbFirst,  TNavigateBtn::nbPrior,  TNavigateBtn::nbNext, TNavigateBtn::nbLast,
    TNavigateBtn::nbInsert, TNavigateBtn::nbDelete, TNavigateBtn::nbEdit, TNavigateBtn::nbPost,
    TNavigateBtn::nbCancel, TNavigateBtn::nbRefresh};

/// The buttons' enabled states in order, "1" for enabled: "1111000000".
QString EnabledMask(const TDBNavigator& navigator) {
    QString mask;
    for (TNavigateBtn button : AllButtons)
        mask += navigator.Button(button)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return mask;
}

QStringList RoutedMessages;

void RecordRouted(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        RoutedMessages << QString::fromUtf8(e.what());
    }
}

/// A navigator on a data source over a test data set.
struct TNavigatorFixture {
    TTestDataSet DataSet;
    TDataSource Source;
    TDBNavigator Navigator;

    TNavigatorFixture() {
        Source.SetDataSet(&DataSet);
        Navigator.SetDataSource(&Source);
    }
};

} // namespace

class TestDataAware : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { RoutedMessages.clear(); }
    void cleanup() { TExceptionRoute::SetHandler(nullptr); }

    void navigatorEnabling_data();
    void navigatorEnabling();
    void navigatorWithoutDataSet();
    void navigatorButtonsNamed();
    void navigatorClicks_data();
    void navigatorClicks();
    void navigatorConfirmsDelete_data();
    void navigatorConfirmsDelete();
    void navigatorRoutesErrors();
    void navigatorKeyboard();
    void navigatorButtonsShareWidth_data();
    void navigatorButtonsShareWidth();

    void gridColumnsFollowDataSet();
    void gridRowIndicatorAndTitles();
};

void TestDataAware::navigatorEnabling_data() {
    QTest::addColumn<TDataSetState>("state");
    QTest::addColumn<bool>("canModify");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");
    QTest::addColumn<QString>(
        "enabled"); // First Prior Next Last Insert Delete Edit Post Cancel Refresh

    const auto browse = TDataSetState::dsBrowse;
    QTest::newRow("closed") << TDataSetState::dsInactive << true << false << false << "0000000000";
    QTest::newRow("read-only, middle") << browse << false << false << false << "1111000000";
    QTest::newRow("read-only, first row") << browse << false << true << false << "0011000000";
    QTest::newRow("read-only, last row") << browse << false << false << true << "1100000000";
    QTest::newRow("read-only, no rows") << browse << false << true << true << "0000000000";
    QTest::newRow("editable, middle") << browse << true << false << false << "1111111001";
    QTest::newRow("editable, no rows") << browse << true << true << true << "0000101001";
    QTest::newRow("editable, editing")
        << TDataSetState::dsEdit << true << false << true << "1100110111";
    QTest::newRow("editable, inserting")
        << TDataSetState::dsInsert << true << true << true << "0000100111";
}

void TestDataAware::navigatorEnabling() {
    QFETCH(TDataSetState, state);
    QFETCH(bool, canModify);
    QFETCH(bool, bof);
    QFETCH(bool, eof);
    QFETCH(QString, enabled);

    TNavigatorFixture fixture;
    // From another state first, so that the navigator must follow the change.
    fixture.DataSet.Set(TDataSetState::dsBrowse, true, false, false);
    fixture.DataSet.Set(state, canModify, bof, eof);
    QCOMPARE(EnabledMask(fixture.Navigator), enabled);

    fixture.DataSet.Set(TDataSetState::dsInactive, canModify, bof, eof);
    QCOMPARE(EnabledMask(fixture.Navigator), QStringLiteral("0000000000"));
}

void TestDataAware::navigatorWithoutDataSet() {
    TDataSource source;
    TDBNavigator navigator;
    QCOMPARE(EnabledMask(navigator), QStringLiteral("0000000000"));
    navigator.SetDataSource(&source);
    QCOMPARE(EnabledMask(navigator), QStringLiteral("0000000000"));

    auto dataSet = std::make_unique<TTestDataSet>();
    source.SetDataSet(dataSet.get());
    dataSet->Set(TDataSetState::dsBrowse, true, false, false);
    QCOMPARE(EnabledMask(navigator), QStringLiteral("1111111001"));
    dataSet.reset();
    QCOMPARE(EnabledMask(navigator), QStringLiteral("0000000000"));
    navigator.Button(TNavigateBtn::nbFirst)->click(); // nothing to call, nothing to fail
}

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
    QTest::addColumn<TDataSetState>("state");
    QTest::addColumn<QString>("operation");

    const auto browse = TDataSetState::dsBrowse;
    QTest::newRow("First") << TNavigateBtn::nbFirst << browse << "First";
    QTest::newRow("Prior") << TNavigateBtn::nbPrior << browse << "Prior";
    QTest::newRow("Next") << TNavigateBtn::nbNext << browse << "Next";
    QTest::newRow("Last") << TNavigateBtn::nbLast << browse << "Last";
    QTest::newRow("Insert") << TNavigateBtn::nbInsert << browse << "Insert";
    QTest::newRow("Delete") << TNavigateBtn::nbDelete << browse << "Delete";
    QTest::newRow("Edit") << TNavigateBtn::nbEdit << browse << "Edit";
    QTest::newRow("Post") << TNavigateBtn::nbPost << TDataSetState::dsEdit << "Post";
    QTest::newRow("Cancel") << TNavigateBtn::nbCancel << TDataSetState::dsInsert << "Cancel";
    QTest::newRow("Refresh") << TNavigateBtn::nbRefresh << browse << "Refresh";
}

void TestDataAware::navigatorClicks() {
    QFETCH(TNavigateBtn, button);
    QFETCH(TDataSetState, state);
    QFETCH(QString, operation);

    TNavigatorFixture fixture;
    fixture.Navigator.SetConfirmDelete(false);
    fixture.DataSet.Set(state, true, false, false);
    QTest::mouseClick(fixture.Navigator.Button(button), Qt::LeftButton);
    QCOMPARE(fixture.DataSet.Calls, QStringList{operation});
}

void TestDataAware::navigatorConfirmsDelete_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("OK deletes") << QMessageBox::Ok << QStringList{"Delete"};
    QTest::newRow("Cancel keeps the row") << QMessageBox::Cancel << QStringList();
}

void TestDataAware::navigatorConfirmsDelete() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, calls);

    TNavigatorFixture fixture;
    QVERIFY(fixture.Navigator.ConfirmDelete());
    fixture.DataSet.Set(TDataSetState::dsBrowse, true, false, false);

    bool asked = false;
    AnswerNextBox([&](QMessageBox* box) {
        asked = true;
        QCOMPARE(box->text(), QStringLiteral("Delete record?"));
        QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
        box->button(answer)->click();
    });
    fixture.Navigator.Button(TNavigateBtn::nbDelete)->click();
    QVERIFY(asked);
    QCOMPARE(fixture.DataSet.Calls, calls);
}

void TestDataAware::navigatorRoutesErrors() {
    TExceptionRoute::SetHandler(&RecordRouted);
    TNavigatorFixture fixture;
    fixture.DataSet.Set(TDataSetState::dsBrowse, false, false, false);
    fixture.DataSet.FailWith(QStringLiteral("Fetch failed: ü"));

    fixture.Navigator.Button(TNavigateBtn::nbNext)->click();
    QCOMPARE(RoutedMessages, QStringList{QStringLiteral("Fetch failed: ü")});

    // The navigator goes on working after the failure.
    fixture.DataSet.FailWith(QString());
    fixture.Navigator.Button(TNavigateBtn::nbNext)->click();
    QCOMPARE(RoutedMessages.size(), 1);
}

void TestDataAware::navigatorKeyboard() {
    /// The window around the navigator; it sees the keys that the navigator leaves.
    struct TWindow : QWidget {
        QList<int> Keys;
        void keyPressEvent(QKeyEvent* event) override { Keys << event->key(); }
    } window;
    TNavigatorFixture fixture;
    fixture.Navigator.setParent(&window);
    fixture.Navigator.SetConfirmDelete(false);
    fixture.DataSet.Set(TDataSetState::dsBrowse, true, false, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    fixture.Navigator.setFocus();

    // Left stops at the first button; Right moves on; Space presses the focused button.
    QTest::keyClick(&fixture.Navigator, Qt::Key_Left);
    QTest::keyClick(&fixture.Navigator, Qt::Key_Right);
    QTest::keyClick(&fixture.Navigator, Qt::Key_Right);
    QTest::keyClick(&fixture.Navigator, Qt::Key_Space);
    QCOMPARE(fixture.DataSet.Calls, QStringList{"Next"});
    QVERIFY(window.Keys.isEmpty());

    QTest::keyClick(&fixture.Navigator, Qt::Key_Return);
    QCOMPARE(window.Keys, QList<int>{Qt::Key_Return});
    QCOMPARE(fixture.DataSet.Calls, QStringList{"Next"});

    // A click moves the keyboard's button as well.
    QTest::mouseClick(fixture.Navigator.Button(TNavigateBtn::nbEdit), Qt::LeftButton);
    fixture.Navigator.setFocus();
    QTest::keyClick(&fixture.Navigator, Qt::Key_Left);
    QTest::keyClick(&fixture.Navigator, Qt::Key_Space);
    QCOMPARE(fixture.DataSet.Calls, (QStringList{"Next", "Edit", "Delete"}));
}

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
    for (TNavigateBtn index : AllButtons) {
        const QRect button = navigator.Button(index)->geometry();
        QCOMPARE(button.left(), left);
        QCOMPARE(button.height(), 25);
        QVERIFY(button.width() == width / 10 || button.width() == width / 10 + 1);
        left += button.width();
    }
    QCOMPARE(left, width);
}

void TestDataAware::gridColumnsFollowDataSet() {
    TTestDataSet dataSet;
    dataSet.SetFieldNames({"ID", "Order Date", "Name"});
    TDataSource source;
    TDBGrid grid;
    grid.SetDataSource(&source);
    QCOMPARE(grid.model()->columnCount(), 0);

    source.SetDataSet(&dataSet);
    QCOMPARE(grid.model()->columnCount(), 0);
    QCOMPARE(grid.model()->rowCount(), 0);

    dataSet.Set(TDataSetState::dsBrowse, false, true, true);
    QCOMPARE(grid.model()->columnCount(), 3);
    for (int column = 0; column < 3; ++column)
        QCOMPARE(grid.model()->headerData(column, Qt::Horizontal).toString(),
                 dataSet.FieldNames().at(column));

    dataSet.Set(TDataSetState::dsInactive, false, true, true);
    QCOMPARE(grid.model()->columnCount(), 0);

    // Another data set's columns replace these, and a data set that goes takes them along.
    auto other = std::make_unique<TTestDataSet>();
    other->SetFieldNames({"A"});
    other->Set(TDataSetState::dsBrowse, false, true, true);
    source.SetDataSet(other.get());
    QCOMPARE(grid.model()->columnCount(), 1);
    other.reset();
    QCOMPARE(grid.model()->columnCount(), 0);
}

void TestDataAware::gridRowIndicatorAndTitles() {
    TTestDataSet dataSet;
    dataSet.SetFieldNames({"ID"});
    TDataSource source;
    source.SetDataSet(&dataSet);
    dataSet.Set(TDataSetState::dsBrowse, false, true, true);
    TDBGrid grid;
    grid.SetDataSource(&source);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QVERIFY(grid.horizontalHeader()->isVisible());
    QVERIFY(grid.verticalHeader()->isVisible());
    QVERIFY(grid.verticalHeader()->width() > 0);
    QVERIFY(grid.verticalHeader()->width() <= 12);
    QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QVERIFY(grid.showGrid());
    QVERIFY(grid.tabKeyNavigation());
}

QTEST_MAIN(TestDataAware)
#include "tst_dataaware.moc"
