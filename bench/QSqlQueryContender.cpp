// Qt's own query class over its ODBC plugin, scrollable, every value read as text.
#include "Contender.h"

#include "QtOdbcConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <optional>
#include <stdexcept>

namespace bench {

namespace {

// Keeps one query open between the measurements: openFirstRows() executes it, and goToLast() and
// walkAll() move within the same result, so neither may be called before it or after close().
class QSqlQueryContender : public Contender {
public:
    // The query must be gone before the connection it uses is closed and removed.
    ~QSqlQueryContender() override { close(); }

    QString name() const override { return QStringLiteral("QSqlQuery"); }

    void connect(const Target& target) override {
        connection_ = std::make_unique<QtOdbcConnection>(target);
        table_ = target.table;
    }

    Checksum openFirstRows(int rows) override {
        screenRows_ = rows;
        close();
        query_.emplace(connection_->database());
        // Has to be set before exec(); a forward-only result would refuse last(), previous() and
        // the return to first().
        query_->setForwardOnly(false);
        if (!query_->exec(QStringLiteral("SELECT * FROM %1").arg(table_)))
            fail("exec");
        columns_ = query_->record().count();
        Checksum sum;
        // The count is tested first, so the query is not moved beyond the last row wanted.
        while (sum.rows() < quint64(rows) && query_->next())
            readRow(sum);
        return sum;
    }

    Checksum goToLast() override {
        Checksum sum;
        // Reads backwards from the last row: with 100 rows and a screen of 30, rows 100 to 71, in
        // that order.
        for (bool found = screenRows_ > 0 && query_->last(); found;
             found = sum.rows() < quint64(screenRows_) && query_->previous())
            readRow(sum);
        return sum;
    }

    Checksum walkAll() override {
        Checksum sum;
        // An empty table has no first row and gives an empty checksum.
        if (!query_->first())
            return sum;
        do
            readRow(sum);
        while (query_->next());
        return sum;
    }

    void close() override { query_.reset(); }

    QString notes() const override {
        return QStringLiteral(
            "setForwardOnly(false); last: last(), then previous(); walk: first(), then next()");
    }

private:
    int screenRows_ = 0;
    void readRow(Checksum& sum) {
        for (int column = 0; column < columns_; ++column)
            sum.add(query_->value(column).toString());
        sum.endRow();
    }

    // Must be called before the query is used again, as the message comes from its last error.
    [[noreturn]] void fail(const char* what) {
        throw std::runtime_error(std::string("QSqlQuery ") + what + ": " +
                                 query_->lastError().text().toStdString());
    }

    std::unique_ptr<QtOdbcConnection> connection_;
    QString table_;
    std::optional<QSqlQuery> query_;
    int columns_ = 0;
};

const ContenderRegistration registration(20, "qsqlquery",
                                         [] { return std::make_unique<QSqlQueryContender>(); });

} // namespace

} // namespace bench
