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

class QSqlQueryContender : public Contender {
public:
    ~QSqlQueryContender() override { Close(); }

    QString Name() const override { return QStringLiteral("QSqlQuery"); }

    void Connect(const Target& target) override {
        FConnection = std::make_unique<QtOdbcConnection>(target);
        FTable = target.Table;
    }

    Checksum OpenFirstRows(int rows) override {
        FScreenRows = rows;
        Close();
        FQuery.emplace(FConnection->Database());
        FQuery->setForwardOnly(false);
        if (!FQuery->exec(QStringLiteral("SELECT * FROM %1").arg(FTable)))
            Fail("exec");
        FColumns = FQuery->record().count();
        Checksum sum;
        while (sum.Rows() < quint64(rows) && FQuery->next())
            ReadRow(sum);
        return sum;
    }

    Checksum GoToLast() override {
        Checksum sum;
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
    int FScreenRows = 0;
    void ReadRow(Checksum& sum) {
        for (int column = 0; column < FColumns; ++column)
            sum.Add(FQuery->value(column).toString());
        sum.EndRow();
    }

    [[noreturn]] void Fail(const char* what) {
        throw std::runtime_error(std::string("QSqlQuery ") + what + ": " +
                                 FQuery->lastError().text().toStdString());
    }

    std::unique_ptr<QtOdbcConnection> FConnection;
    QString FTable;
    std::optional<QSqlQuery> FQuery;
    int FColumns = 0;
};

const ContenderRegistration Registration(20, "qsqlquery",
                                         [] { return std::make_unique<QSqlQueryContender>(); });

} // namespace

} // namespace bench
