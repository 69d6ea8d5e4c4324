#pragma once

// The typed view of a record's bits: one field, whose type says what the bits
// mean, over a window of a shared buffer, below the frame of the enclosing
// value. Layout quantities the data decide are worked out on demand and kept
// in the memos until the buffer changes.

#include "Bit/Buffer.h"
#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"
#include "Variant/Atom.h"

#include <cstdint>

namespace Db {

class Database;
class Field;
class Type;

class ContextFrame : public Rc::IRefCount {
public:
    // One remembered quantity; valid once worked out.
    template <class T>
    struct Memo {
        bool valid = false; // value is worked out
        T value;            // the quantity
    };

    // A frame of field over buffer below parent (null for a top frame).
    ContextFrame(const Rc::Pointer<Field>& field, const Bit::Buffer& buffer, const Rc::Pointer<ContextFrame>& parent);

    ContextFrame(const ContextFrame&) = delete;
    ContextFrame& operator=(const ContextFrame&) = delete;

    const Rc::Pointer<Field>& getFieldPointer() const noexcept { return m_pField; }
    // The field's type; null without a field or type.
    Rc::Pointer<Type> getType() const;
    const Rc::Pointer<ContextFrame>& getParent() const noexcept { return m_pParent; }
    // A view sharing the frame's bits.
    Bit::Buffer getBuffer() const { return m_buffer; }
    // Shows buffer instead and forgets everything worked out from the old bits.
    void setBuffer(const Bit::Buffer& buffer);
    // The field's database; null without a field.
    Database* getDatabase() const noexcept;

protected:
    virtual ~ContextFrame();

private:
    // Every memo back to its start.
    void clearMemos();

    Rc::Pointer<Field> m_pField;              // the field shown
    Bit::Buffer m_buffer;                     // the value's bits, sharing the record's storage
    Rc::Pointer<ContextFrame> m_pParent;      // the enclosing value's frame; null at the top
    Memo<std::uint32_t> m_offset;             // offset in the parent's buffer
    Memo<std::uint32_t> m_elementLength;      // one element's length
    Memo<std::uint32_t> m_length;             // the whole length
    Memo<std::uint32_t> m_elementCount;       // elements met while measuring the length
    Memo<std::uint32_t> m_count;              // the element count
    Memo<std::int32_t> m_discriminator;       // a union's discriminator; 0x80000000 for none
    Memo<Lang::Atom> m_value;                 // the decoded value; Empty at start
};

LANG_TYPE_NAME(ContextFrame, "class Db::ContextFrame")

} // namespace Db
