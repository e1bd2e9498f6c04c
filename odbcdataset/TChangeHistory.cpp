/*
 * Keeps changes in a queue, newest at the back, with a running byte total that Add raises and
 * DropLast lowers by the same measure. The size bound drops changes from the front. Text words a
 * change from its own fields alone.
 */
#include "TChangeHistory.h"

namespace {

/// "a", "a and b", "a, b and c".
QString listed(const QStringList& names) {
    // Handles the empty list too, so last() below has a name to take.
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           names.last();
}

/// What the change did, to which row: "the change of name in row id = 7".
QString changeOfRow(const TChangeHistory::TChange& change) {
    const QString row = change.Row.isEmpty() ? QString() : QStringLiteral("row ") + change.Row;
    switch (change.Kind) {
    case TChangeHistory::TKind::ckUpdate:
        return QStringLiteral("the change of ") + listed(change.Columns) +
               (row.isEmpty() ? QString() : QStringLiteral(" in ") + row);
    case TChangeHistory::TKind::ckInsert:
        return QStringLiteral("the insert of ") +
               (row.isEmpty() ? QStringLiteral("the new row") : row);
    case TChangeHistory::TKind::ckDelete:
        return QStringLiteral("the delete of ") + (row.isEmpty() ? QStringLiteral("the row") : row);
    }
    return {};
}

} // namespace

void TChangeHistory::Add(TChange change) {
    // Measured before the move, which may empty the values.
    FHeld += HeldBytes(change);
    FChanges.push_back(std::move(change));
    // With 200 MiB held, adding 100 MiB drops the oldest until at most 256 MiB remain; the newest
    // stays even if it alone exceeds the limit.
    while (FHeld > HeldLimit && FChanges.size() > 1) {
        FHeld -= HeldBytes(FChanges.front());
        FChanges.pop_front();
    }
}

// Needs a non-empty history.
void TChangeHistory::DropLast() {
    FHeld -= HeldBytes(FChanges.back());
    FChanges.pop_back();
}

void TChangeHistory::Clear() noexcept {
    FChanges.clear();
    FHeld = 0;
}

// Counts only values held apart, not the records' row blocks or names.
qsizetype TChangeHistory::HeldBytes(const TChange& change) {
    qsizetype bytes = 0;
    for (const QByteArray& value : change.Before.Apart)
        bytes += value.size();
    for (const QByteArray& value : change.After.Apart)
        bytes += value.size();
    return bytes;
}

QString TChangeHistory::Text(const TChange& change) {
    QString text = changeOfRow(change);
    if (change.Refusal.isEmpty())
        return QStringLiteral("Undo ") + text;
    // The phrase now opens the sentence: "The delete of row id = 7 cannot be undone: ".
    text[0] = text[0].toUpper();
    return text + QStringLiteral(" cannot be undone: ") + change.Refusal + QLatin1Char('.');
}
