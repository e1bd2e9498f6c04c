/*
 * Folds names to one form that can be compared byte by byte, with a direct path for plain ASCII
 * and Qt's Unicode folding for the rest.
 */
#include "CaseFold.h"

#include <QString>

#include <algorithm>

namespace registry {

std::string foldCase(std::string_view utf8) {
    // Where char is signed, bytes from 0x80 up are negative and would pass as ASCII without the
    // cast.
    const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        std::string folded(utf8);
        for (char& c : folded) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return folded;
    }
    const QByteArray folded =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toCaseFolded().toUtf8();
    return std::string(folded.constData(), static_cast<std::size_t>(folded.size()));
}

} // namespace registry
