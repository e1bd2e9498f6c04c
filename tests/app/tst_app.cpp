/*
 * Checks with Qt Test how the application object turns exceptions into error boxes, how it forms
 * its title, how the main window starts, lays itself out, takes keys and names its controls, and
 * how button glyphs are split. A slot ending in _data fills a table, and the slot of the same name
 * runs once for each row, reading it with QFETCH. Most window tests build their own shown form, so
 * no state passes between rows. A box or dialog must have its answer prepared before the click or
 * event that opens it, because the checks follow straight after that call.
 */
#include "ModalWindows.h"
#include "OZMDBViewer.h"
#include "OZMDBViewerOpenDlg.h"
#include "TApplication.h"
#include "TButtonGlyph.h"
#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "TDataSet.h"
#include "TExceptionRoute.h"
#include "THdbc.h"
#include "TestProgram.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <stdexcept>

using testsupport::answerNextBox;

namespace {

/// Checks that the box is the default error box with `text`, and closes it with OK.
std::function<void(QMessageBox*)> expectErrorBox(const QString& text, int& shown) {
    // The text is copied into the callback but the counter is held by reference, so the caller's
    // counter must live until the box has been answered. A caller that finds the counter unchanged
    // knows that no box came.
    return [text, &shown](QMessageBox* box) {
        ++shown;
        // The title follows from the name of the test executable: its first letter is kept as it
        // is, so "tst_app" stays in lower case. Renaming the executable changes this expectation.
        QCOMPARE(box->windowTitle(), QStringLiteral("tst_app"));
        QCOMPARE(box->text(), text);
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        // A failed check above returns from the callback before this click, so only a box that
        // passed them all is closed here.
        box->button(QMessageBox::Ok)->click();
    };
}

/// Throws from its handler, or from an event handler, with the message it is given.
class TThrower : public QObject {
public:
    explicit TThrower(QString message) : FMessage(std::move(message)) {}
    void btnClick(QObject* sender) {
        Q_UNUSED(sender);
        // The message travels as the UTF-8 bytes of what().
        throw std::runtime_error(FMessage.toStdString());
    }
    // Throws an int for QEvent::User, so that the handling of an exception without a message text
    // is reached; other events take the normal way.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw 42; // not a std::exception
        return QObject::event(event);
    }

private:
    QString FMessage;
};

/// A shown main window with the dialogs the program gives it.
struct TShownForm : TestProgram {
    // Binding to the base's window is valid here because the base is constructed before this
    // member.
    TMainForm& Form = MainForm;

    // The base constructor has already given the window its dialogs, so they are in place before
    // it is shown. Tests that send keys to the focused control wait for the activation as well.
    TShownForm() {
        Form.show();
        QApplication::setActiveWindow(&Form);
    }
    QWidget* panel() { return find<QWidget>("Panel1"); }
    TDBNavigator* navigator() { return find<TDBNavigator>("Navigator"); }
};

} // namespace

class TestApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void applicationTitle_data();
    void applicationTitle();
    void errorBoxText_data();
    void errorBoxText();
    void handlerExceptionShowsErrorBox();
    void eventExceptionShowsErrorBox();

    void captionShowsFileVersion();
    void startState();
    void windowSize();
    void controlsAtDesignPositions_data();
    void controlsAtDesignPositions();
    void gridBetweenPanelAndStatusBar_data();
    void gridBetweenPanelAndStatusBar();
    void navigatorFollowsWidth_data();
    void navigatorFollowsWidth();
    void tabOrder();
    void accessibleNames_data();
    void accessibleNames();
    void tableListLabelledByLabel();
    void enterPressesButton_data();
    void enterPressesButton();
    void openDialogCaptionsShowWhole_data();
    void openDialogCaptionsShowWhole();

    void glyphSplitsAndClearsBackground();
    void glyphsOfTheButtons();
};

// The rows fix the order of the steps: drop the folder, cut at the first full stop, keep the first
// letter and lower the rest. So "/x/dbView.EXE" becomes "dbView.EXE", then "dbView", then
// "dbview".
void TestApp::applicationTitle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("program") << "/x/OZMDBViewer"
                             << "Ozmdbviewer";
    QTest::newRow("cut at the first full stop") << "/x/my.app.bin"
                                                << "my";
    QTest::newRow("first letter kept") << "/x/dbView.EXE"
                                       << "dbview";
    QTest::newRow("no folder") << "OZMDBVIEWER.exe"
                               << "Ozmdbviewer";
    // The folder must go before the cut; cutting the whole path first would leave "/opt/v1".
    QTest::newRow("full stop in the folder") << "/opt/v1.0/Viewer"
                                             << "Viewer";
    // Lowering has to work on Unicode letters, since an ASCII-only conversion would leave "ÄÖÜ"
    // unchanged.
    QTest::newRow("letters beyond ASCII") << "/x/ÄÖÜ"
                                          << "Äöü";
    // The cut falls at position 0, so the title is empty and there is no first letter to keep.
    QTest::newRow("nothing before the full stop") << "/x/.hidden"
                                                  << "";
}

void TestApp::applicationTitle() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    // The leading colons pick the free function; without them the name would find this test slot.
    QCOMPARE(::applicationTitle(path), title);
}

// A full stop is added only when the last character sorts after the full stop, which is 0x2E. "!"
// (0x21), ")" (0x29) and "," (0x2C) sort before it and stay as they are, while "/" (0x2F) comes
// just after it and gets one.
void TestApp::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter") << "abc"
                            << "abc.";
    QTest::newRow("full stop") << "abc."
                               << "abc.";
    QTest::newRow("exclamation mark sorts before") << "abc!"
                                                   << "abc!";
    QTest::newRow("closing parenthesis sorts before") << "abc)"
                                                      << "abc)";
    QTest::newRow("comma sorts before") << "a,"
                                        << "a,";
    QTest::newRow("slash sorts after") << "abc/"
                                       << "abc/.";
    QTest::newRow("digit") << "error 42"
                           << "error 42.";
    // An empty message has no last character to compare and must stay empty instead of becoming a
    // lone full stop.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("letter beyond ASCII") << "Größe ä"
                                         << "Größe ä.";
    // A blank is 0x20, below the full stop, so it is neither trimmed nor followed by one.
    QTest::newRow("trailing blank sorts before") << "abc "
                                                 << "abc ";
}

void TestApp::errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(::errorBoxText(message), text);
}

// Covers an exception thrown in a handler that a signal calls. The exception must end in the error
// box and not come out of click(), or the test itself would be aborted.
void TestApp::handlerExceptionShowsErrorBox() {
    QPushButton button;
    TThrower thrower(QStringLiteral("[unixODBC][Driver Manager]Data source name not found"));
    // The handler is joined through connectHandler and not a plain connect, because Qt does not
    // support exceptions that pass through its signal code.
    connectHandler(&button, &QAbstractButton::clicked, &thrower, &TThrower::btnClick);

    int shown = 0;
    // The thrown message ends in "d", which sorts after the full stop, so the box shows it with
    // one added.
    const QString text = QStringLiteral("[unixODBC][Driver Manager]Data source name not found.");
    answerNextBox(expectErrorBox(text, shown));
    button.click();
    QCOMPARE(shown, 1);

    // The program goes on: the next failure shows its box as well.
    answerNextBox(expectErrorBox(text, shown));
    button.click();
    QCOMPARE(shown, 2);
}

// Covers an exception thrown in event(), where no connectHandler stands in between. The event
// reaches the object through the application's notify, which has to catch it.
void TestApp::eventExceptionShowsErrorBox() {
    TThrower thrower{QString()};
    int shown = 0;
    // The thrown int carries no text, so a fixed message is expected; the thrower's own empty
    // message is not used on this path.
    answerNextBox(expectErrorBox(QStringLiteral("Unknown error."), shown));
    QEvent event(QEvent::User);
    // sendEvent delivers at once and does not queue, so the box has come and gone before the count
    // is checked.
    QCoreApplication::sendEvent(&thrower, &event);
    QCOMPARE(shown, 1);
}

// The caption holds the version number, so a new program version needs a new expectation here. The
// form needs neither its dialogs nor to be shown for this.
void TestApp::captionShowsFileVersion() {
    TMainForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Database Viewer - v1.0.2.2"));
}

// Before any connection there is nothing to choose, move through or show, and Connect is the
// default button.
void TestApp::startState() {
    TShownForm shown;
    auto* tables = shown.find<QComboBox>("CboTables");
    QVERIFY(!tables->isEnabled());
    QCOMPARE(tables->count(), 0);
    QCOMPARE(tables->currentText(), QString());

    // Walks the buttons by number, which relies on the enumerators running from 0 to ButtonCount -
    // 1 without gaps.
    for (int i = 0; i < TDBNavigator::ButtonCount; ++i)
        QVERIFY(!shown.navigator()->Button(static_cast<TNavigateBtn>(i))->isEnabled());
    QCOMPARE(shown.find<TDBGrid>("DBGrid")->model()->columnCount(), 0);
    QVERIFY(!shown.find<THdbc>("db")->Connected());
    QVERIFY(!shown.find<TDataSet>("DSetMain")->Active());
    QVERIFY(shown.find<QPushButton>("BtnOpen")->isDefault());
}

// The client size is the outer size less 8 pixels in width and 34 in height: 640x480 gives
// 632x446, and the minimum of 312x206 matches 320x240 in the same way.
void TestApp::windowSize() {
    TShownForm shown;
    QCOMPARE(shown.Form.size(), QSize(632, 446));
    // Centred by its outer size of 640x480.
    const QRect screen = shown.Form.screen()->geometry();
    // On a screen of 1920x1080 at the origin this gives (640, 300). The screen's own x and y are
    // added because a second monitor need not start at 0.
    QCOMPARE(shown.Form.pos(), QPoint(screen.x() + (screen.width() - 640) / 2,
                                      screen.y() + (screen.height() - 480) / 2));

    // A size below the minimum is raised to it in both directions.
    shown.Form.resize(100, 100);
    QCOMPARE(shown.Form.size(), QSize(312, 206));
}

// Positions are relative to each control's parent. The label ends at 176 + 40 = 216, where the
// table list begins, and the navigator ends at 352 + 270 = 622, which leaves 10 pixels to the
// window's right edge.
void TestApp::controlsAtDesignPositions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 632, 41);
    QTest::newRow("LblTables") << "LblTables" << QRect(176, 8, 40, 21);
    QTest::newRow("BtnOpen") << "BtnOpen" << QRect(8, 8, 73, 25);
    QTest::newRow("BtnExecSQL") << "BtnExecSQL" << QRect(88, 8, 73, 25);
    QTest::newRow("CboTables") << "CboTables" << QRect(216, 8, 129, 21);
    QTest::newRow("Navigator") << "Navigator" << QRect(352, 8, 270, 25);
}

void TestApp::controlsAtDesignPositions() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    TShownForm shown;
    QCOMPARE(shown.find<QWidget>(qPrintable(name))->geometry(), geometry);
}

void TestApp::gridBetweenPanelAndStatusBar_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("design") << QSize(632, 446);
    QTest::newRow("wider") << QSize(1000, 300);
    QTest::newRow("minimum") << QSize(312, 206);
}

void TestApp::gridBetweenPanelAndStatusBar() {
    // The grid fills the client area from the panel down to the status bar, which takes the
    // window's whole width at its bottom.
    QFETCH(QSize, size);
    TShownForm shown;
    // No event loop runs between this call and the checks, so the layout must follow the resize at
    // once.
    shown.Form.resize(size);
    const QRect bar = shown.find<QWidget>("StatusBar")->geometry();
    QCOMPARE(bar.left(), 0);
    QCOMPARE(bar.width(), size.width());
    // QRect::bottom() is the last row inside the rectangle, so a window 446 high has the bar's
    // bottom at 445.
    QCOMPARE(bar.bottom(), size.height() - 1);
    QVERIFY(bar.height() > 0);
    // The panel takes rows 0 to 40. With a status bar 20 high in a window of 446, the bar starts
    // at 426 and the grid is 385 high, so the two meet without a gap.
    QCOMPARE(shown.find<QWidget>("DBGrid")->geometry(), QRect(0, 41, size.width(), bar.top() - 41));
    // The find bar takes its place above the status bar only while shown.
    QVERIFY(!shown.find<QWidget>("FindBar")->isVisible());
}

// The widths cover growing, shrinking, an odd number, the last width that leaves the navigator one
// pixel (363) and the minimum, where no room is left for it.
void TestApp::navigatorFollowsWidth_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("design") << 632;
    QTest::newRow("wider") << 1000;
    QTest::newRow("narrower") << 500;
    QTest::newRow("odd") << 517;
    QTest::newRow("just room") << 363;
    QTest::newRow("minimum") << 312;
}

void TestApp::navigatorFollowsWidth() {
    QFETCH(int, width);
    TShownForm shown;
    shown.Form.resize(width, 300);
    QCOMPARE(shown.panel()->width(), width);

    const QRect navigator = shown.navigator()->geometry();
    QCOMPARE(navigator.left(), 352);
    QCOMPARE(navigator.top(), 8);
    QCOMPARE(navigator.height(), 25);
    // The left edge stays at 352 and the right margin at 10: a width of 1000 gives 638, 517 gives
    // 155 and 363 gives 1. The minimum of 312 would give -50, which has to become 0.
    QCOMPARE(navigator.width(), qMax(0, width - 352 - 10));
    // The bar's height is read from the window, not written as a number, because it can vary with
    // font and style.
    const int statusBar = shown.find<QWidget>("StatusBar")->height();
    QCOMPARE(shown.find<QWidget>("DBGrid")->geometry(), QRect(0, 41, width, 300 - 41 - statusBar));

    // And back to the design width from there.
    shown.Form.resize(632, 446);
    // The width must not be built up from the last one shown. From 312 the window grows by 320,
    // and adding that to the clamped 0 would give 320 where 270 is right.
    QCOMPARE(shown.navigator()->geometry(), QRect(352, 8, 270, 25));
}

void TestApp::tabOrder() {
    TShownForm shown;
    // Focus and key events depend on the window being active, which the window system may grant
    // only after a while.
    QVERIFY(QTest::qWaitForWindowActive(&shown.Form));
    // The list starts disabled and Tab skips disabled controls, so it is enabled to take its place
    // in the order.
    shown.find<QComboBox>("CboTables")->setEnabled(true);
    shown.find<QWidget>("BtnOpen")->setFocus();

    // The first name stands again at the end to show that the order wraps round. It also shows
    // that the grid passes Tab on and does not keep it for moving between cells.
    const char* const order[] = {"BtnOpen",   "BtnExecSQL", "CboTables",
                                 "Navigator", "DBGrid",     "BtnOpen"};
    for (const char* name : order) {
        QCOMPARE(QApplication::focusWidget(), shown.find<QWidget>(name));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

void TestApp::accessibleNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");
    QTest::newRow("BtnOpen") << "BtnOpen"
                             << "Connect";
    QTest::newRow("BtnExecSQL") << "BtnExecSQL"
                                << "SQL";
    QTest::newRow("LblTables") << "LblTables"
                               << "Tables:";
    QTest::newRow("CboTables") << "CboTables"
                               << "Tables:";
    QTest::newRow("Navigator") << "Navigator"
                               << "Navigator";
    QTest::newRow("DBGrid") << "DBGrid"
                            << "Data grid";
    const char* const buttons[] = {"First",  "Prior", "Next", "Last",   "Insert",
                                   "Delete", "Edit",  "Post", "Cancel", "Refresh"};
    // The row "First" looks up the control "nbFirst" and expects the accessible name "First".
    for (const char* button : buttons)
        QTest::newRow(button) << QStringLiteral("nb") + QLatin1String(button) << button;
}

void TestApp::accessibleNames() {
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    TShownForm shown;
    // Qt keeps the returned interface in its own cache, so the test must not delete it.
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(shown.find<QWidget>(qPrintable(name)));
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
}

void TestApp::tableListLabelledByLabel() {
    // Screen readers on Linux name a combo box by its label relation once it holds text.
    TShownForm shown;
    auto* tables = shown.find<QComboBox>("CboTables");
    tables->addItem(QStringLiteral("Customers"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(tables);
    // Each relation is a pair whose first part is the interface of the related object, here the
    // label. Exactly one is expected, so a second label relation would also fail.
    const auto labels = accessible->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), shown.find<QLabel>("LblTables"));
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Tables:"));
}

// Return goes to Connect from the other controls, but the SQL button takes it itself while it has
// the focus. The two count columns make sure that one button is pressed and the other is not.
void TestApp::enterPressesButton_data() {
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("openClicks");
    QTest::addColumn<int>("execSQLClicks");
    QTest::newRow("table list") << "CboTables" << int(Qt::Key_Return) << 1 << 0;
    QTest::newRow("table list, keypad Enter") << "CboTables" << int(Qt::Key_Enter) << 1 << 0;
    QTest::newRow("navigator") << "Navigator" << int(Qt::Key_Return) << 1 << 0;
    QTest::newRow("grid") << "DBGrid" << int(Qt::Key_Return) << 1 << 0;
    QTest::newRow("Connect itself") << "BtnOpen" << int(Qt::Key_Return) << 1 << 0;
    QTest::newRow("SQL presses SQL") << "BtnExecSQL" << int(Qt::Key_Return) << 0 << 1;
}

void TestApp::enterPressesButton() {
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(int, openClicks);
    QFETCH(int, execSQLClicks);

    TShownForm shown;
    QVERIFY(QTest::qWaitForWindowActive(&shown.Form));
    auto* tables = shown.find<QComboBox>("CboTables");
    tables->setEnabled(true);
    // Gives the list a known count of two, so that an entry added by Enter would show at the end.
    tables->addItems({"Customers", "Orders"});
    QSignalSpy open(shown.find<QPushButton>("BtnOpen"), &QAbstractButton::clicked);
    QSignalSpy execSQL(shown.find<QPushButton>("BtnExecSQL"), &QAbstractButton::clicked);

    QWidget* target = shown.find<QWidget>(qPrintable(focused));
    target->setFocus();
    // Makes sure the key goes to the control under test; a control that refused the focus would
    // make the row meaningless.
    QCOMPARE(QApplication::focusWidget(), target);
    // Connect shows the Open DB dialog; cancel it.
    testsupport::ModalAction cancel(
        [](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    // The Enter key of the keypad comes with the keypad modifier, as from a real keyboard, and
    // must work like Return.
    QTest::keyClick(target, static_cast<Qt::Key>(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(open.count(), openClicks);
    // The dialog must have been shown and cancelled in just those rows where Connect was pressed.
    QCOMPARE(cancel.ran(), openClicks == 1);
    QCOMPARE(execSQL.count(), execSQLClicks);
    // Enter does not put the typed text into the list.
    QCOMPARE(tables->count(), 2);
}

namespace {

/// The controls of the Open DB dialog and its frame that show a caption of their own.
QList<QWidget*> captionedControls(QWidget& dialog) {
    QList<QWidget*> controls;
    // The search goes through all levels, so the controls inside the frame are found too.
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        // No widget is both a label and a button, so none is added twice. Empty captions are left
        // out because they have no text to cut off.
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
            controls.append(widget);
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button && !button->text().isEmpty())
            controls.append(widget);
    }
    return controls;
}

} // namespace

// This dialog serves only to collect names and is gone when the function returns. The rows
// therefore hold names, not pointers, and the test looks each one up in a dialog of its own.
void TestApp::openDialogCaptionsShowWhole_data() {
    QTest::addColumn<QString>("name");
    TOpenDBDlg dialog;
    for (QWidget* control : captionedControls(dialog))
        QTest::newRow(qPrintable(control->objectName())) << control->objectName();
}

void TestApp::openDialogCaptionsShowWhole() {
    QFETCH(QString, name);
    TOpenDBDlg dialog;
    dialog.show();
    // Widths are compared only once the dialog is on screen, when style and font have been
    // applied.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    // The dialog is laid out for "MS Sans Serif" 8 pt, which the program replaces by a font of
    // Arial's widths.
    const QString family = QFontInfo(control->font()).family();
    // QFontInfo tells which font is really in use, not which was asked for. With other letter
    // widths the comparison would say nothing about the design, so the test is skipped.
    if (family != QLatin1String("Liberation Sans") && family != QLatin1String("Arial"))
        QSKIP(qPrintable(QStringLiteral("measured only in Liberation Sans or Arial, not %1 "
                                        "(Debian package fonts-liberation)")
                             .arg(family)));
    // The size hint holds the text's advance and whatever the style puts around it: the
    // indicator of a radio or check box, a button's margins, a label's indent.
    QVERIFY2(control->sizeHint().width() <= control->width(),
             qPrintable(QStringLiteral("\"%1\" needs %2 pixels, has %3")
                            .arg(control->property("text").toString())
                            .arg(control->sizeHint().width())
                            .arg(control->width())));
}

void TestApp::glyphSplitsAndClearsBackground() {
    // Two 2x2 images: red on olive, and grey.
    QImage bitmap(4, 2, QImage::Format_RGB32);
    // The left image covers x 0 and 1, the right one x 2 and 3. The grey pixel at (3, 1) is
    // therefore (1, 1) in the second image, and the red one keeps its place in the first.
    const QRgb olive = qRgb(0x80, 0x80, 0x00), red = qRgb(255, 0, 0), grey = qRgb(128, 128, 128);
    bitmap.fill(olive);
    bitmap.setPixel(1, 0, red);
    bitmap.setPixel(3, 1, grey);
    const TButtonGlyph glyph(bitmap);
    // The count follows from the shape: 4 wide by 2 high makes two square images.
    QCOMPARE(glyph.NumGlyphs(), 2);

    const QImage normal = glyph.Icon().pixmap(QSize(2, 2), QIcon::Normal).toImage();
    // QIcon may return a pixmap smaller than asked for, so the size is checked before pixels are
    // read.
    QCOMPARE(normal.size(), QSize(2, 2));
    QCOMPARE(normal.pixel(1, 0), red);
    // The olive background has to become transparent.
    QCOMPARE(qAlpha(normal.pixel(0, 1)), 0);
    QCOMPARE(qAlpha(normal.pixel(0, 0)), 0);

    const QImage disabled = glyph.Icon().pixmap(QSize(2, 2), QIcon::Disabled).toImage();
    // Shows that the second image is used. A greyed copy made from the first would be transparent
    // here, since that pixel is background there.
    QCOMPARE(disabled.pixel(1, 1), grey);
    QCOMPARE(qAlpha(disabled.pixel(1, 0)), 0);
}

void TestApp::glyphsOfTheButtons() {
    TShownForm shown;
    for (const char* name : {"BtnOpen", "BtnExecSQL"}) {
        const QIcon icon = shown.find<QPushButton>(name)->icon();
        const QImage normal = icon.pixmap(QSize(18, 18), QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(QSize(18, 18), QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), QSize(18, 18));
        // The bottom left pixel belongs to the background, which must have been cleared.
        QCOMPARE(qAlpha(normal.pixel(0, 17)), 0);
        // Equal images would mean that the disabled state has no picture of its own.
        QVERIFY2(normal != disabled, name);
        // Something green in the normal image, nothing green in the greyed one.
        auto hasGreen = [](const QImage& image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    // Pure green of 128 passes, as 128 > 40, while a grey of 128 fails, as 128 is
                    // not above 296. No grey can pass, and pixels that are not fully opaque do not
                    // count.
                    if (qAlpha(pixel) == 255 && qGreen(pixel) > 2 * qRed(pixel) + 40)
                        return true;
                }
            return false;
        };
        QVERIFY2(hasGreen(normal), name);
        QVERIFY2(!hasGreen(disabled), name);
    }
}

int main(int argc, char* argv[]) {
    // The program's own application object: its notify and error box are under test.
    TApplication application(argc, argv);
    // Created after the application object, because Qt allows widgets only once that exists and
    // the test slots build them.
    TestApp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app.moc"
