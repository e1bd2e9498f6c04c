#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The statements sent from the SQL window this session, newest first, kept in memory only; and
/// where the user stands while stepping back through them.
class TSQLHistory {
public:
    /// A statement sent: it goes first, and an earlier entry of the same text goes. Stepping
    /// starts afresh from the text typed next.
    void Add(const QString& statement);
    const QStringList& Entries() const { return FEntries; }

    /// The entry one older than the one stepped to, the newest when not stepping; `current` is
    /// the text to come back to when stepping starts here. None past the oldest.
    std::optional<QString> Older(const QString& current);
    /// The entry one newer, and past the newest the text from before stepping began. None when
    /// not stepping.
    std::optional<QString> Newer();
    /// Steps to the entry at `index` directly (as chosen from the list).
    QString StepTo(qsizetype index, const QString& current);

private:
    QStringList FEntries;
    /// The entry stepped to; -1 while the text is the user's own.
    qsizetype FStep = -1;
    QString FOwnText;
};
