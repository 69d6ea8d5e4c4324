#pragma once

// One database file in use. It owns the block files, the header page and the
// system tables, and hands them to every other part of the library.

#include "Lang/TypeName.h"
#include "Rc/IRefCountEx.h"

#include <cstdint>

namespace Db {

class Database : public Rc::IRefCountEx {
public:
    // The header's length in bytes: the smallest page a database accepts.
    static constexpr std::uint32_t headerBytes = 728;

    // A closed database whose record lists and B+trees use pages of pageSize
    // bytes; its pointer width is 32 bits. Throws Lang::Exception "Database
    // block size specified too small" when pageSize is below headerBytes.
    explicit Database(std::uint32_t pageSize);

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void onCreate() override;
    void onFinalRelease() override;

    // Bytes per page of every record list and B+tree of this database.
    std::uint32_t getPageSize() const noexcept { return m_pageSize; }

    // The length in bits of a stored pointer: 64 when the header says so,
    // else 32.
    std::int32_t getPointerWidth() const noexcept { return m_pointerWidth; }

protected:
    ~Database();

private:
    std::uint32_t m_pageSize;        // bytes per page
    std::int32_t m_pointerWidth{32}; // bits of a pointer: 32 or 64
};

LANG_TYPE_NAME(Database, "class Db::Database")

} // namespace Db
