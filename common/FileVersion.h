#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

/// The file version of a module: Major.Minor.Release.Build.
class THalvFileVersion {
public:
    THalvFileVersion(qint32 major, qint32 minor, qint32 release, qint32 build);

    qint32 Major;
    qint32 Minor;
    qint32 Release;
    qint32 Build;
};

/// The file version of the module loaded in this process from `Path`; 0.0.0.0 when no module is
/// loaded from it or its file carries no version. Never fails.
std::unique_ptr<THalvFileVersion> QueryFileVersion(const QString& path);

/// The file version of the module loaded from `Path` as text ("1.0.2.2"); empty when it cannot
/// be read or all four parts are 0.
QString FileVersionString(const QString& path);
