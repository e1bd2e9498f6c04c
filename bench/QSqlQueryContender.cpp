// Qt's own query class over its ODBC plugin, scrollable, every value read as text.
#include "QtOdbcConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <optional>
#include <stdexcept>

namespace bench {

namespace {

// Keeps one query open between calls: OpenFirstRows executes it, and GoToLast and WalkAll then
// move that same cursor, so they need OpenFirstRows to have run and Close not to have followed.
class QSqlQueryContender : public QtContender {
public:
    ~QSqlQueryContender() override { Close(); }

    QString Name() const override { return QStringLiteral("QSqlQuery"); }

    Checksum OpenFirstRows(int rows) override {
        FScreenRows = rows;
        Close();
        FQuery.emplace(FConnection->Database());
        // Must be set before exec; last(), previous() and first() need a result that can be
        // scrolled.
        FQuery->setForwardOnly(false);
        if (!FQuery->exec(QStringLiteral("SELECT * FROM %1").arg(FTable)))
            Fail("exec");
        FColumns = FQuery->record().count();
        Checksum sum;
        // The count is tested before next(), so no row beyond those asked for is fetched: for 20
        // rows next() runs at most 20 times.
        while (sum.Rows() < quint64(rows) && FQuery->next())
            ReadRow(sum);
        return sum;
    }

    Checksum GoToLast() override {
        Checksum sum;
        // Reads backwards from the end: with 100 rows in the table and a screen of 20, rows 100
        // down to 81 enter the checksum in that order.
        for (bool found = FScreenRows > 0 && FQuery->last(); found;
             found = sum.Rows() < quint64(FScreenRows) && FQuery->previous())
            ReadRow(sum);
        return sum;
    }

    Checksum WalkAll() override {
        Checksum sum;
        if (!FQuery->first())
            return sum;
        do
            ReadRow(sum);
        while (FQuery->next());
        return sum;
    }

    void Close() override { FQuery.reset(); }

    QString Notes() const override {
        return QStringLiteral(
            "setForwardOnly(false); last: last(), then previous(); walk: first(), then next()");
    }

private:
    void ReadRow(Checksum& sum) {
        for (int column = 0; column < FColumns; ++column)
            sum.Add(FQuery->value(column).toString());
        sum.EndRow();
    }

    [[noreturn]] void Fail(const char* what) {
        throw std::runtime_error(std::string("QSqlQuery ") + what + ": " +
                                 FQuery->lastError().text().toStdString());
    }

    std::optional<QSqlQuery> FQuery;
    int FColumns = 0;
};

const ContenderRegistration Registration(20, "qsqlquery",
                                         [] { return std::make_unique<QSqlQueryContender>(); });

} // namespace

} // namespace bench
