#pragma once

#include <QList>
#include <QString>

/// What a find looks for: a row whose value as the grid shows it, in one of some fields,
/// contains the text or, for a whole value, is it; without regard to case.
struct TRowSearch {
    QString Text;
    bool WholeValue = false;
    /// The fields looked in, in the order they are tried.
    QList<int> Fields;

    bool Matches(const QString& shown) const {
        return WholeValue ? shown.compare(Text, Qt::CaseInsensitive) == 0
                          : shown.contains(Text, Qt::CaseInsensitive);
    }
};

/// Where a find ended.
struct TSearchResult {
    /// The field the row was found by; -1 when no row was found.
    int Field = -1;
    /// The user stopped the search before it came to an end.
    bool Stopped = false;

    bool Found() const { return Field >= 0; }
};
