#pragma once

#include <QObject>

/// LoadServerSettings: the OZM-Server's stored values into the Open DB dialog, and the one
/// message when they cannot be shown.
class TestServerSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void loadsStoredValues_data();
    void loadsStoredValues();
    void environmentFailureIsReported();
};
