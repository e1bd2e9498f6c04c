#pragma once

#include <QString>

class QWidget;
class TValueSpool;

/// Writes `spool` to `path` with progress and Cancel, `what` naming the value: in pieces, the
/// windows painting meanwhile, the progress window modal over `parent` once it shows. False when
/// cancelled. Cancelled or failed, it leaves no file under the name, and an earlier one as it
/// was.
bool saveWithProgress(const TValueSpool& spool, const QString& path, const QString& what,
                      QWidget* parent);
