// The program's threads allocate from the one main arena: the worker's results too.
#include "TCallWorker.h"
#include "MallocArena.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtTest>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

/// The heaps that malloc_info reports, one for each arena that ever allocated.
int mallocHeaps() {
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    if (!stream)
        return -1;
    malloc_info(0, stream);
    std::fclose(stream);
    const QString info = QString::fromLatin1(text, qsizetype(size));
    std::free(text);
    return int(info.count(QRegularExpression(QStringLiteral("<heap nr=\"\\d+\">"))));
}

} // namespace

class TestMallocArena : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workerAllocatesFromTheMainArena();
};

void TestMallocArena::workerAllocatesFromTheMainArena() {
    // A call that builds a result as a driver does: many small blocks, kept after the call.
    auto blocks = std::make_shared<std::vector<void*>>();
    odbc::TLongCall call{QStringLiteral("Building a result"),
                         {},
                         [blocks] {
                             for (int i = 0; i < 20000; ++i)
                                 blocks->push_back(std::malloc(200));
                             return SQLRETURN(SQL_SUCCESS);
                         },
                         {},
                         blocks};
    TCallWorker worker;
    worker.Start(call, {});
    QTRY_VERIFY(worker.Ended());
    QCOMPARE(worker.TakeResult(), SQLRETURN(SQL_SUCCESS));
    QCOMPARE(blocks->size(), size_t(20000));
    QCOMPARE(mallocHeaps(), 1);
    for (void* block : *blocks)
        std::free(block);
}

int main(int argc, char* argv[]) {
    // As the program's main() does, before any thread starts.
    allocateFromMainArena();
    QCoreApplication application(argc, argv);
    TestMallocArena test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mallocarena.moc"
