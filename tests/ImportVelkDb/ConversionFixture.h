#pragma once

// Full conversions into scratch files, and the files opened again.

#include "Db/Schema/Schema.h"
#include "Diag/Db/Database.h"
#include "ImportVelkDb/ImportVelb.h"
#include "Legacy/LegacyDirectory.h"
#include "Legacy/SampleDatabase.h"
#include "Rc/Heap.h"
#include "Support/StreamCapture.h"
#include "System/HostPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>

namespace Testing {

inline System::Path pathOf(const std::filesystem::path& hostName)
{
    return System::systemPath(hostName.string());
}

// The sample copied into a scratch directory of its own.
class SampleCopy : public LegacyDirectory {
public:
    SampleCopy()
    {
        for (const auto& [name, bytes] : Testing::sampleFiles())
            write(name, bytes);
    }
};

// What one importAll wrote and gave.
struct Conversion {
    int result = -1;
    bool hadDatabase = false;
    std::string out;
    std::string errors;
};

// importAll as the run flow calls it, with the second finish.
inline Conversion convert(const std::filesystem::path& legacy, const std::filesystem::path& output)
{
    Conversion conversion;
    StreamCapture out(std::cout);
    StreamCapture errors(std::cerr);
    {
        ImportVelkDb::ImportVelb importer(nullptr);
        conversion.result = importer.importAll(pathOf(legacy), pathOf(output));
        conversion.hadDatabase = importer.hasDiagDatabase();
        if (importer.hasDiagDatabase()) {
            EXPECT_TRUE(importer.finish());
        }
    }
    conversion.out = out.text();
    conversion.errors = errors.text();
    return conversion;
}

// A fresh database on the file, opened as an existing one.
inline Rc::Pointer<Diag::Db::Database> reopen(const std::filesystem::path& file)
{
    const Rc::Pointer<Diag::Db::Database> database = Rc::Heap<Diag::Db::Database>::create();
    std::uint32_t mode = 3;
    std::uint32_t access = 3;
    std::uint32_t share = 0;
    database->open(pathOf(file), mode, access, share);
    return database;
}

inline std::set<std::string> entriesOf(const std::filesystem::path& directory)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// An open database of a scratch file, in mode 2.
template <class DatabaseClass = Diag::Db::Database>
Rc::Pointer<DatabaseClass> created(const std::filesystem::path& file)
{
    const Rc::Pointer<DatabaseClass> database = Rc::Heap<DatabaseClass>::create();
    std::uint32_t mode = 2;
    std::uint32_t access = 3;
    std::uint32_t share = 0;
    database->open(pathOf(file), mode, access, share);
    return database;
}

} // namespace Testing
