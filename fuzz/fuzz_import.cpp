// The import of a user's file, from its bytes to the rows stored: the file reader, then the import lines
// against a database of its own. The first byte chooses the group or the passenger import. Beside the
// sanitizers it checks what the user is told: the count the closing box shows is the number of rows the
// database holds afterwards.
#include "data/Connection.h"
#include "data/CsvImport.h"
#include "data/DatabaseCreation.h"
#include "data/SqlQuery.h"
#include "groups/GroupStatements.h"
#include "passengers/PassengerImport.h"
#include "platform/TextFile.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
QTemporaryDir* Folder = nullptr;
Connection* Database = nullptr;

qint64 rows(const QString& table)
{
    SqlQuery q(*Database);
    q.add(QStringLiteral("select count(*) from ") + table);
    q.open();
    return q.field(0).asInteger();
}

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "fuzz_import: %s\n", what);
    std::abort();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Folder = new QTemporaryDir;
    const QString path = Folder->filePath(QStringLiteral("fuzz.db"));
    CreateDatabaseFile(path, QStringLiteral("password"));
    Database = new Connection;
    Database->open(path, QStringLiteral("password"));
    // Durability is not what is fuzzed; without a sync per commit many more inputs run.
    Database->executeScript(QStringLiteral("PRAGMA synchronous=OFF"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool groups = data[0] & 1;
    const QString table = groups ? QStringLiteral("_Group") : QStringLiteral("_Customer");
    QStringList lines;
    try {
        lines = SplitLines(DecodeUserText(QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1))));
    } catch (const TextDecodeError&) {
        return 0;  // refused before anything was stored, as the user is told
    }
    SqlQuery query(*Database);
    const ImportStatement statement =
        groups
            ? ImportStatement(GroupImportStatement)
            : ImportStatement([](const QString& line) { return PassengerImportStatement(QStringLiteral("1"), line); });
    const ImportOutcome outcome = RunImportLines(query, lines, statement, {});
    if (Database->inTransaction())
        fault("transaction left open");
    if (rows(table) != outcome.imported)
        fault("the count told differs from the rows stored");
    if (outcome.failed && outcome.error.isEmpty())
        fault("a failure without a text");
    Database->executeScript(QStringLiteral("delete from _Group; delete from _Customer;"));
    return 0;
}
