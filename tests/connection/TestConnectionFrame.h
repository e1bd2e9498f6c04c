#pragma once

#include <QObject>

namespace testsupport {
class TestOdbcConfig;
}

/// The connection details frame: the record's round trip, the panels, OnChange, the system data
/// source list and the browse dialog.
class TestConnectionFrame : public QObject {
    Q_OBJECT
public:
    explicit TestConnectionFrame(testsupport::TestOdbcConfig& odbc) : FOdbc(odbc) {}

private Q_SLOTS:
    void writeThenRead_data();
    void writeThenRead();
    void panelForIndexes_data();
    void panelForIndexes();
    void onChangeFollowsEveryUpdate();
    void userPickShowsPanel();
    void listsSystemDataSourcesAfresh();
    void browseForAccessFile_data();
    void browseForAccessFile();

private:
    testsupport::TestOdbcConfig& FOdbc;
};
