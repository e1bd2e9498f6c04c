#pragma once

#include <QByteArray>
#include <QByteArrayView>

/// Makes valid UTF-8 of text that comes in pieces which may end inside a character: each byte
/// that starts no valid character becomes U+FFFD, so the written file is UTF-8 whatever the
/// database held.
class TUtf8Mender {
public:
    /// The valid text of `piece` after what came before; a character it ends inside waits for
    /// the next piece.
    QByteArray Take(QByteArrayView piece);
    /// What is left at the end of the value: a character cut short, as U+FFFD.
    QByteArray Finish();

private:
    QByteArray FPending;
};
