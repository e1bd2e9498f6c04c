#pragma once

#include <QString>
#include <QTemporaryDir>

/// A registry export file standing for HKEY_LOCAL_MACHINE while it lives; afterwards the
/// registry reads as if no export file existed.
class RegFixture {
public:
    /// `keys`: key sections and value lines as the registry editor writes them.
    explicit RegFixture(const QString& keys);
    ~RegFixture();
    RegFixture(const RegFixture&) = delete;
    RegFixture& operator=(const RegFixture&) = delete;

    /// The OZM-Server's key holding `values`, one value a line.
    static QString serverKey(const QString& values);
    /// A REG_EXPAND_SZ value's data, `hex(2):` and UTF-16LE bytes with the closing zero.
    static QString expandableString(const QString& text);
    /// No export file: every key is missing.
    static void useNoExportFile();

private:
    QTemporaryDir FDir;
};
