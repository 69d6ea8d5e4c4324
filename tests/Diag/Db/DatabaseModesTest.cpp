/*
 * Opens a diagnostic database in each of five modes on each of four starting files and checks the
 * result: an exception with its text, or the open tables and the rows in the file. A table of
 * outcomes, indexed by mode and starting file, drives the main test; the fixture puts the file in
 * place and the outcome selects the checks. The second test follows the table getters from before
 * the open, through a mode outside the range, to a created database. A database is closed before
 * its file is counted, compared or replaced.
 */
#include "Diag/Db/Database.h"

#include "Lang/Exception.h"

#include "DiagFiles.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using Testing::thrown;

// The order is that of the columns of the expected table, which is indexed with the enumerator's
// value.
enum class Start { none, empty, diagnostic, engineOnly };

enum class Outcome {
    created,       // the catalogue once, tblLogs empty
    opened,        // everything found, nothing added
    logsMissing,   // "Failed to open Logs table"
    exists,        // the base refuses: the file exists
    doesNotExist,  // the base refuses: there is no file
};

const char* nameOf(Start start)
{
    switch (start) {
    case Start::none: return "no file";
    case Start::empty: return "an empty file";
    case Start::diagnostic: return "a diagnostic database";
    case Start::engineOnly: return "a database of the engine alone";
    }
    return "?";
}

class DiagDatabaseModes : public Testing::DiagFiles {
protected:
    // Start::none writes nothing, so the caller has to remove diag.db first, or the file of the
    // previous case would stay.
    void prepare(Start start)
    {
        switch (start) {
        case Start::none: break;
        case Start::empty: dir.write("diag.db", ""); break;
        case Start::diagnostic: makeDiagFile(); break;
        case Start::engineOnly: makeEngineFile(); break;
        }
    }

    // The twelve tables are open and the State global is held: its flush
    // commits it.
    static void expectEverythingFound(Testing::StepDatabase& database)
    {
        for (std::int32_t id = 1000001; id <= 1000012; ++id)
            EXPECT_TRUE(database.findOpenTable(id)) << id;
        EXPECT_TRUE(database.getLogsTable());
        EXPECT_TRUE(database.getNvItemsTable());
        EXPECT_TRUE(database.flush());
    }
};

TEST_F(DiagDatabaseModes, EveryModeOnEveryStartingFile)
{
    using enum Outcome;
    // Columns: no file, empty file, diagnostic database, engine database.
    const Outcome expected[5][4] = {
        /* 1 create new */        {created,      exists,      exists,  exists},
        /* 2 create or replace */ {created,      created,     created, created},
        /* 3 open existing */     {doesNotExist, logsMissing, opened,  logsMissing},
        /* 4 open or create */    {created,      created,     opened,  logsMissing},
        /* 5 truncate existing */ {doesNotExist, created,     created, created},
    };
    // Row counts of a database with the engine's rows alone, the baseline for what a created file
    // has in addition.
    const Testing::RowCounts engine = engineRows();
    const std::string file = path().toString();

    for (std::uint32_t mode = 1; mode <= 5; ++mode) {
        for (const Start start : {Start::none, Start::empty, Start::diagnostic, Start::engineOnly}) {
            // Modes count from 1, the table's rows from 0: mode 3 on a diagnostic database reads
            // expected[2][2], which is opened.
            const Outcome outcome = expected[mode - 1][static_cast<int>(start)];
            SCOPED_TRACE("mode " + std::to_string(mode) + " on " + nameOf(start));
            // All cases share one file name. A missing file makes remove return false, not throw,
            // so no check is needed.
            std::filesystem::remove(dir.file("diag.db"));
            prepare(start);
            const std::string bytesBefore = dir.read("diag.db");
            const Testing::RowCounts rowsBefore =
                start == Start::diagnostic ? rowCountsIn() : Testing::RowCounts{};

            const Rc::Pointer<Testing::StepDatabase> database = Rc::Heap<Testing::StepDatabase>::create();
            // The exception is turned into a pair of message and place, so success and failure go
            // through the same switch.
            const Testing::Thrown failure = thrown<Lang::Exception>([&] { open(*database, path(), mode); });

            switch (outcome) {
            case created:
                // ASSERT ends the whole test, not just this case, because the lines below use a
                // logs table that a failed open would not provide.
                ASSERT_EQ(failure.first, "<nothing thrown>");
                ASSERT_TRUE(database->getLogsTable());
                EXPECT_EQ(database->getLogsTable()->getTableRecord().nRecords, 0u);
                expectEverythingFound(*database);
                database->doClose();
                // The difference must be exactly one catalogue, also for modes 2 and 5 on a
                // diagnostic file, where the old rows have to be gone and not added to.
                EXPECT_EQ(rowCountsIn() - engine, Testing::catalogueRows);
                break;
            case opened: {
                ASSERT_EQ(failure.first, "<nothing thrown>");
                expectEverythingFound(*database);
                EXPECT_EQ(database->getLogsTable()->getTableRecord().nRecords, 1u);
                EXPECT_EQ(Testing::storedBytes(*database->getLogsTable(), Testing::sampleEntity().id),
                          Testing::bytesOf(Testing::sampleEntity()));
                database->doClose();
                EXPECT_EQ(rowCountsIn(), rowsBefore);
                break;
            }
            case logsMissing:
                EXPECT_EQ(failure, Testing::Thrown("Failed to open Logs table", "Diag::Db::Database::openDiagTables"));
                break;
            case exists:
                EXPECT_EQ(failure.first, "File: " + file + " already exists.");
                // Closed first, then compared: neither the refused open nor the close may change
                // the file.
                database->close();
                EXPECT_EQ(dir.read("diag.db"), bytesBefore);
                break;
            case doesNotExist:
                EXPECT_EQ(failure.first, "File: " + file + " does not exist.");
                EXPECT_FALSE(std::filesystem::exists(dir.file("diag.db")));
                break;
            }
            // After created, opened and exists this is a further close, which the database has to
            // accept; after the other two outcomes it is the first.
            database->close();
            if (outcome == created) {
                // The new file opens as a diagnostic database from now on.
                const Rc::Pointer<Testing::StepDatabase> again = openDiag(3);
                expectEverythingFound(*again);
                again->doClose();
            }
        }
    }
}

TEST_F(DiagDatabaseModes, GettersAreNullUntilOpenAndForOtherModes)
{
    using Getter = Rc::Pointer<Db::Table> (Diag::Db::Database::*)() const;
    // In the order of the table ids, from which the last loop derives the expected id: index 0 is
    // 1000001, index 7 is 1000008.
    const Getter getters[] = {
        &Diag::Db::Database::getLogsTable,
        &Diag::Db::Database::getEventsTable,
        &Diag::Db::Database::getDebugMessagesTable,
        &Diag::Db::Database::getRequestsTable,
        &Diag::Db::Database::getResponsesTable,
        &Diag::Db::Database::getSubsystemRequestsTable,
        &Diag::Db::Database::getSubsystemResponsesTable,
        &Diag::Db::Database::getNvItemsTable,
    };
    const Rc::Pointer<Testing::StepDatabase> database = Rc::Heap<Testing::StepDatabase>::create();
    EXPECT_EQ(database->getPageSize(), 4096u);
    for (const Getter getter : getters)
        EXPECT_FALSE(((*database).*getter)());

    // A mode outside 1 to 5: the base opens the file, nothing more happens.
    open(*database, path(), 6);
    // Mode 6 raises no error and leaves an open file without diagnostic tables, so isOpen alone
    // does not tell whether the getters have something to return.
    EXPECT_TRUE(database->isOpen());
    for (const Getter getter : getters)
        EXPECT_FALSE(((*database).*getter)());
    EXPECT_FALSE(database->findOpenTable(1000001));
    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { database->flush(); }),
              Testing::Thrown("NULL class Db::Global pointer", "Rc::Pointer<class Db::Global>::operator ->"));
    database->close();

    // The getters hand out the tables in the order of their ids.
    const Rc::Pointer<Testing::StepDatabase> created = openDiag(2, "second.db");
    for (std::size_t i = 0; i < std::size(getters); ++i) {
        const Rc::Pointer<Db::Table> table = ((*created).*getters[i])();
        ASSERT_TRUE(table) << i;
        EXPECT_EQ(table->getId(), static_cast<std::int32_t>(1000001 + i));
    }
    created->doClose();
}

} // namespace
