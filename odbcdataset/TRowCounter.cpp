#include "TRowCounter.h"

#include "EODBC.h"
#include "THdbc.h"
#include "TStatementText.h"

#include <memory>

namespace {

const QString CountActivity = QStringLiteral("Counting the rows");

} // namespace

qint64 TRowCounter::Count(TStatementText count) {
    if (!FStatement.Allocated())
        FStatement.Allocate();
    // The text and its values, and where the count is read to, for as long as the calls run.
    struct TCounting {
        std::shared_ptr<TStatementText> Text;
        char Digits[32] = {};
        SQLLEN Length = 0;
    };
    const auto counting = std::make_shared<TCounting>();
    counting->Text = std::make_shared<TStatementText>(std::move(count));
    odbc::executeStatement(FStatement, CountActivity, counting->Text);
    const bool fetched = FStatement.CallDataLong(CountActivity, counting, SQLFetch);
    // As text: some drivers fail a fetch into a 64-bit integer (MDB Tools).
    if (fetched)
        FStatement.Call(SQLGetData, SQLUSMALLINT(1), SQLSMALLINT(SQL_C_CHAR),
                        static_cast<SQLPOINTER>(counting->Digits), SQLLEN(sizeof counting->Digits),
                        &counting->Length);
    FStatement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
    bool ok = false;
    const qint64 rows = QByteArray(counting->Digits).trimmed().toLongLong(&ok);
    if (!fetched || counting->Length == SQL_NULL_DATA || !ok)
        throw EODBCPack("The database gave no count of the rows.");
    return rows;
}
