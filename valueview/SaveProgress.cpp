#include "SaveProgress.h"

#include "TValueSpool.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

namespace {

/// A save that ends sooner shows no progress window.
constexpr int ShownAfterMs = 500;

/// The progress window counts in ints: bytes are counted in KiB.
int kibOf(qint64 bytes) {
    return static_cast<int>(std::min<qint64>(bytes / 1024, std::numeric_limits<int>::max()));
}

} // namespace

bool saveWithProgress(const TValueSpool& spool, const QString& path, const QString& what,
                      QWidget* parent) {
    QProgressDialog progress(QStringLiteral("Saving the value of %1...").arg(what),
                             QStringLiteral("Cancel"), 0, kibOf(spool.Size()), parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ShownAfterMs);
    progress.setValue(0);
    return spool.SaveAs(path, [&](qint64 saved) {
        progress.setValue(kibOf(saved));
        // Before the progress window shows, the windows still paint and timers run; typing and
        // clicks wait, and reach the progress window once it shows.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !progress.wasCanceled();
    });
}
