#pragma once

// One record of a table seen through its type: a top frame over the
// record's bits. Records over one buffer share the bits and see each
// other's writes.

#include "Bit/Buffer.h"
#include "Db/View/ContextFrame.h"
#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"
#include "Variant/Atom.h"

#include <cstdint>

namespace Db {

class Type;

class Record : public Rc::IRefCount {
public:
    // A record of type over a new empty buffer.
    explicit Record(const Rc::Pointer<Type>& type);
    // A record of type over buffer's bits.
    Record(const Rc::Pointer<Type>& type, const Bit::Buffer& buffer);

    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    Rc::Pointer<Type> getType() const;
    // A view sharing the record's bits.
    Bit::Buffer getBuffer() const;
    // Sets the member at position of the record's type (the frame's
    // setValueAt).
    void setValueAt(std::uint32_t position, const Lang::Atom& value);
    // The top frame; its field is named like the type and has no owner.
    const Rc::Pointer<ContextFrame>& getFrame() const noexcept { return m_pFrame; }

protected:
    virtual ~Record();

private:
    Rc::Pointer<ContextFrame> m_pFrame; // the top frame over the record's bits
};

LANG_TYPE_NAME(Record, "class Db::Record")

} // namespace Db
