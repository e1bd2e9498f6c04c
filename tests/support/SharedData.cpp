/*
 * Joins file names to the shared data folder fixed at compile time and cleans the resulting path.
 */
#include "SharedData.h"

#include <QDir>

namespace testsupport {

QString sharedDataPath(const QString& fileName) {
    return QDir::cleanPath(QStringLiteral(OZM_SHARED_DATA_DIR "/") + fileName);
}

QString dateTestDatabasePath() {
    return sharedDataPath(QStringLiteral("DateTestDatabase.mdb"));
}

} // namespace testsupport
