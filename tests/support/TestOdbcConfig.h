#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace testsupport {

/// Attributes of a data source, written to odbc.ini in this order.
using OdbcAttributes = QList<std::pair<QString, QString>>;

/// The test process's own ODBC configuration: ODBCSYSINI names a temporary folder whose
/// odbcinst.ini registers the real drivers by absolute path ("SQLite3", "SQL Server" as psqlODBC,
/// "Microsoft Access Driver (*.mdb)" as MDB Tools, "PostgreSQL") and whose odbc.ini holds the
/// system data sources; ODBCINI and HOME point into it as well, so user data sources are the
/// test's own. The machine's files are never read or written.
///
/// What unixODBC 2.3.11 keeps, and what follows from it:
/// - ODBCSYSINI is read once per process: for odbc.ini at the first ODBC call of any kind,
///   SQLAllocHandle of an environment included; for odbcinst.ini at its first read. Construct
///   the configuration before any ODBC call: as a member of the test object or in initTestCase,
///   before any database helper is used. The constructor checks both files and throws
///   std::logic_error when the driver manager reads elsewhere. The folder's path is chosen once
///   per process and re-created by a later configuration, so configurations may follow one
///   another (only one may exist at a time).
/// - User data sources come from the file ODBCINI names, read on every call; without ODBCINI the
///   driver manager uses the home folder of the password database (not HOME) and creates
///   ~/.odbc.ini there.
/// - SQLDataSources reads odbc.ini's section names afresh on every enumeration: a data source
///   added or removed while the process runs is listed, or no longer listed, at the next one.
/// - Single values (a data source's Driver and attributes, the [ODBC] trace settings, missing
///   ones included) go through a cache that keeps them for at least 20 seconds and then drops
///   them lazily. So a data source name stands for one content per process (adding a name again
///   with other content throws), a removed data source may still connect for a while, and the
///   driver manager trace is chosen once per process, by the first configuration.
/// The environment variables stay set after destruction: the driver manager keeps what it read.
class TestOdbcConfig {
public:
    enum class Trace { off, on };

    explicit TestOdbcConfig(Trace trace = Trace::off);
    ~TestOdbcConfig();
    TestOdbcConfig(const TestOdbcConfig&) = delete;
    TestOdbcConfig& operator=(const TestOdbcConfig&) = delete;

    /// The folder ODBCSYSINI names: odbcinst.ini, odbc.ini, the trace file.
    QString folder() const;
    /// The folder HOME names; ODBCINI is its .odbc.ini.
    QString homeFolder() const;

    void addSystemDataSource(const QString& name, const QString& driver,
                             const OdbcAttributes& attributes = {});
    /// Removes a system data source; nothing happens when there is none of that name.
    void removeSystemDataSource(const QString& name);
    void addUserDataSource(const QString& name, const QString& driver,
                           const OdbcAttributes& attributes = {});

    bool tracing() const { return FTrace == Trace::on; }
    /// Everything the driver manager traced since the last clearTrace(); empty when not tracing.
    QString traceText() const;
    void clearTrace();

private:
    struct DataSource {
        QString Name;
        QString Driver;
        OdbcAttributes Attributes;
    };

    void writeDriverFile() const;
    void verifyDriverManagerReadsHere() const;
    void add(QList<DataSource>& sources, const QString& file, const DataSource& source);
    static void writeDataSources(const QString& file, const QList<DataSource>& sources);
    QString traceFile() const;

    Trace FTrace;
    QList<DataSource> FSystemSources;
    QList<DataSource> FUserSources;
};

} // namespace testsupport
