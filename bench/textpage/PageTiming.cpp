/*
 * Times a text widget on one long value: from reading the spooled text to the painted page, then a
 * jump to the end, then a copy of everything. The page key picks the widget and the way its text
 * is set, so both kinds go through the same steps. The spool is filled once, ahead of the timed
 * steps, and every round builds a fresh page from it.
 */
#include "PageTiming.h"

#include "OZMDBViewerValueView.h"
#include "TTextPage.h"
#include "TValueSpool.h"
#include "TextCase.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

const QString Before = QStringLiteral("before");
const QString Now = QStringLiteral("now");

/// The size of the page in the viewer's window as it first opens.
constexpr QSize PageSize(616, 380);

/// Milliseconds that `step` takes.
template <typename Step> double millisecondsOf(Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

std::unique_ptr<QPlainTextEdit> makePage(const QString& key) {
    if (key == Now)
        return std::make_unique<TTextPage>();
    auto page = std::make_unique<QPlainTextEdit>();
    page->setReadOnly(true);
    return page;
}

void setText(QPlainTextEdit& page, const QString& key, QString text) {
    // The cast holds only because makePage built a TTextPage for this same key; pass both
    // functions the same one.
    if (key == Now)
        static_cast<TTextPage&>(page).SetText(std::move(text));
    else
        page.setPlainText(text);
}

// sendEvent delivers directly, not through the event queue, so the widget's key handling falls
// within the caller's timing.
void press(QWidget& widget, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&widget, &up);
}

} // namespace

QStringList pageKeys() {
    return {Before, Now};
}

QString pageTitle(const QString& key) {
    return key == Now ? QStringLiteral("text page (now)")
                      : QStringLiteral("QPlainTextEdit (before)");
}

PageTimes timePage(const QString& key, const TextCase& textCase, int repeat) {
    // Checked here because makePage and setText treat any key other than "now" as the plain
    // editor.
    if (!pageKeys().contains(key))
        throw std::invalid_argument("unknown page " + key.toStdString());
    TValueSpool spool;
    textCase.Fill(spool);
    PageTimes fastest{1e300, 1e300, 1e300};
    for (int round = 0; round < repeat; ++round) {
        const std::unique_ptr<QPlainTextEdit> page = makePage(key);
        page->resize(PageSize);
        // What the viewer does once the value is read: its text, then the page painted.
        const double show = millisecondsOf([&] {
            setText(*page, key, spooledText(spool, TValueViewDlg::TextLimit));
            page->show();
            (void)page->grab();
        });
        const double end = millisecondsOf([&] {
            press(*page, Qt::Key_End, Qt::NoModifier);
            (void)page->grab();
        });
        // Emptied so that an earlier round's text cannot pass the check after the copy.
        QApplication::clipboard()->clear();
        const double copy = millisecondsOf([&] {
            press(*page, Qt::Key_A, Qt::ControlModifier);
            press(*page, Qt::Key_C, Qt::ControlModifier);
        });
        if (QApplication::clipboard()->text().isEmpty())
            throw std::runtime_error("nothing was copied");
        // Each minimum stands alone: rounds of 12/3/5 and 10/4/6 ms give 10/3/5.
        fastest = {std::min(fastest.ShowMs, show), std::min(fastest.EndMs, end),
                   std::min(fastest.CopyMs, copy)};
    }
    return fastest;
}

} // namespace bench
