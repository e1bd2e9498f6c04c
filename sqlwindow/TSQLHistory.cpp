/*
 * Keeps the sent statements and one step position; the user's own text is saved when stepping
 * begins and handed back when Newer passes the newest entry.
 */
#include "TSQLHistory.h"

void TSQLHistory::Add(const QString& statement) {
    FEntries.removeAll(statement);
    FEntries.prepend(statement);
    FStep = -1;
    FOwnText.clear();
}

std::optional<QString> TSQLHistory::Older(const QString& current) {
    // From -1 the next index is 0, so an empty history gives nothing.
    if (FStep + 1 >= FEntries.size())
        return std::nullopt;
    return StepTo(FStep + 1, current);
}

std::optional<QString> TSQLHistory::Newer() {
    if (FStep < 0)
        return std::nullopt;
    --FStep;
    return FStep < 0 ? FOwnText : FEntries.at(FStep);
}

QString TSQLHistory::StepTo(qsizetype index, const QString& current) {
    if (FStep < 0)
        FOwnText = current;
    FStep = index;
    return FEntries.at(index);
}
