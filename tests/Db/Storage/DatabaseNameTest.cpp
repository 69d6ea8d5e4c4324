/*
 * Runs a table of paths and one overlong name through databaseName and compares the text it
 * returns. The extension starts at the last dot of the whole path, wherever that dot lies.
 */
#include "Db/Storage/DatabaseName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DatabaseName, IsTheLastSegmentWithoutItsExtension)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // With no dot at all the last segment is taken whole, and a dot that ends the path is dropped.
    const Case cases[] = {
        {"C:\\data\\My.Diag.db", "My.Diag"},
        {"C:\\data\\Diag", "Diag"},
        {"C:\\data.d\\Diag", ""}, // the last '.' lies in a directory name
        {"C:/data/out.DB", "out"},
        {"out.db", "out"},
        {"Diag", "Diag"},
        {"C:\\data\\.db", ""},
        {"C:\\data\\Diag.", "Diag"},
        {"\\\\server.lan\\share\\Diag", ""}, // the last '.' lies in the root
        {"", ""},
        {"C:\\data\\Caf\xE9.db", "Caf\xC3\xA9"}, // narrow text stored as UTF-8
    };
    for (const Case& c : cases) {
        const Db::NameText name = Db::databaseName(System::Path(std::string(c.path)));
        // The length bounds the text, so the comparison relies on no terminating zero.
        EXPECT_EQ(std::string(name.data(), name.length()), c.name) << c.path;
    }
}

// Of 300 characters the first 256 are kept, and no error is raised.
TEST(DatabaseName, ALongNameIsCutAtTheField)
{
    const Db::NameText name = Db::databaseName(System::Path("C:\\data\\" + std::string(300, 'n') + ".db"));
    EXPECT_EQ(std::string(name.data(), name.length()), std::string(256, 'n'));
}

} // namespace
