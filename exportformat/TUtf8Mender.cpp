/*
 * Checks UTF-8 that arrives in pieces and replaces what is invalid. Take copies valid characters
 * and holds back an unfinished one in FPending, which the next Take puts before its piece. Finish
 * must be called after the last piece, or a character cut short there would vanish silently.
 */
#include "TUtf8Mender.h"

namespace {

constexpr char Replacement[] = "\xEF\xBF\xBD";

bool continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

/// Bytes of the character that `lead` starts, and the range of its second byte; 0 for a byte
/// that starts none.
int characterLength(unsigned char lead, unsigned char& low, unsigned char& high) {
    low = 0x80;
    high = 0xBF;
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out, as they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // No overlong forms and no surrogates.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
        return 3;
    }
    // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
    // U+10FFFF, the last code point.
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
        return 4;
    }
    return 0;
}

} // namespace

QByteArray TUtf8Mender::Take(QByteArrayView piece) {
    QByteArray joined;
    if (!FPending.isEmpty()) {
        joined = FPending;
        joined.append(piece);
        FPending.clear();
        // From here piece views joined, which therefore has to live until the function returns.
        piece = joined;
    }
    QByteArray mended;
    mended.reserve(piece.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    const qsizetype size = piece.size();
    qsizetype i = 0;
    while (i < size) {
        unsigned char low = 0;
        unsigned char high = 0;
        const int length = characterLength(bytes[i], low, high);
        if (length == 1) {
            mended += char(bytes[i++]);
            continue;
        }
        bool valid = length > 0;
        qsizetype end = i + 1;
        for (int k = 1; valid && k < length; ++k, ++end) {
            if (end >= size) {
                // Cut at the piece's end: the rest comes with the next piece.
                FPending = QByteArray(piece.sliced(i).data(), size - i);
                return mended;
            }
            const unsigned char next = bytes[end];
            valid = k == 1 ? next >= low && next <= high : continuation(next);
        }
        if (valid) {
            mended.append(piece.sliced(i, length).data(), length);
            i += length;
        } else {
            mended += Replacement;
            // Only the lead byte is skipped and the next is examined afresh: E2 82 41 gives two
            // U+FFFD and then "A".
            ++i;
        }
    }
    return mended;
}

// The whole unfinished character becomes a single U+FFFD, and the mender is empty again for
// another value.
QByteArray TUtf8Mender::Finish() {
    const bool cut = !FPending.isEmpty();
    FPending.clear();
    return cut ? QByteArray(Replacement) : QByteArray();
}
