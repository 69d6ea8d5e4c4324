#pragma once

// One member of a structure or union: a row of __tblFields in memory, with
// the objects its ids refer to: its owner (not counted), its value type, and
// the fields and formulas that give its offset, length, count, union choice,
// visibility, validation, TTI and synthetic value while the data are read.
//
// It answers the layout questions of its type and of the record view: fixed
// offset and length, alignment, bit field, pointer, padding, storage and
// comparison types. All lengths and offsets count bits; -1 stands for a
// quantity the data decide. A pointer needs the database's pointer width:
// without a database it throws Lang::NullPointerException.

#include "Db/Schema/Description.h"
#include "Db/Schema/Format.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Unit.h"
#include "Db/Storage/FieldRecord.h"
#include "Db/Storage/RecordText.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Lang/TypeName.h"
#include "Mem/BlockCache.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"
#include "System/Time/Span.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Db {

class Database;
class Type;

class Field : public Rc::IRefCount {
public:
    // A new field of the database (null allowed): count 1, condition -1,
    // length 0, no ids; not marked modified.
    explicit Field(const Rc::Pointer<Database>& database);

    // A stored row of the database, copied whole; not marked modified.
    Field(const FieldRecord& record, const Rc::Pointer<Database>& database);

    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    // A record view makes a field for every element it looks up: fields
    // take their storage from blocks kept per thread (Mem::BlockCache).
    static void* operator new(std::size_t size) { return Mem::BlockCache<Field>::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { Mem::BlockCache<Field>::release(block, size); }

    // A new field with that name and type id, marked modified.
    static Rc::Pointer<Field> create(const NameText& name, std::int32_t typeId,
                                     const Rc::Pointer<Database>& database = nullptr);
    // A new field of type's database with that name and type; null for a
    // null type.
    static Rc::Pointer<Field> create(const NameText& name, const Rc::Pointer<Type>& type);

    // Binds the field to a database; no count is taken.
    void setDatabase(Database* database) noexcept;
    Database* getDatabase() const noexcept { return m_database; }

    // The stored row. editRecord is the way to write a member directly; it
    // marks the field modified.
    const FieldRecord& getRecord() const noexcept { return m_record; }
    FieldRecord& editRecord() noexcept;
    // The writes of the owner's layout (offset) and commit (position): they
    // mark the field modified as editRecord does, and are no edit of the
    // schema's shape (ShapeGeneration), as the same schema gives them again.
    void placeAt(std::int32_t offset) noexcept;
    void setPosition(std::uint32_t position) noexcept;

    bool isModified() const noexcept { return m_modified; }
    std::int32_t getId() const noexcept { return m_record.id; }
    const NameText& getName() const noexcept { return m_record.name; }
    std::int32_t getTypeId() const noexcept { return m_record.typeId; }
    std::int32_t getCondition() const noexcept { return m_record.condition; }

    // Every setter marks the field modified unless it says otherwise.
    //
    // Binds the field to its owner (null unbinds); a type's id becomes
    // parentId. No count is taken. The owner is no part of a layout: binding
    // it again to the owner it has, of the same id, only marks it modified.
    void setParentType(Type* type);
    // The bound owner, else the type of parentId from the type table (not
    // kept); null without either, without a database or its type table.
    Rc::Pointer<Type> getParentType() const;
    // Unbinds the field when type is its owner, taking no count on it (the
    // owner may be in its destructor); no modified mark.
    void detachFrom(const Type* type) noexcept;

    // The value type: the held one, else loaded (loadType) when typeId is
    // set.
    Rc::Pointer<Type> getType() const;
    // The held value type, else null: nothing is loaded and no count is
    // taken, for walks that ask it of every member of many types.
    Type* heldType() const noexcept { return m_type.get(); }
    // Holds and gives the type of typeId from the database's type table;
    // null when it is not stored or the table is gone.
    // Lang::NullPointerException without a database.
    Rc::Pointer<Type> loadType() const;
    // Holds type; typeId := its id (no id for null).
    void setType(const Rc::Pointer<Type>& type);
    // typeId := id; a held type of another id is dropped.
    void setTypeId(std::int32_t id);

    // The value type's class; 1 without a type.
    std::int32_t getTypeKind() const;
    // The class of built-in type typeId (0 to 41) without a type object,
    // else getTypeKind.
    std::int32_t getTypeClass() const;
    // The value type's storage type; 15 without a type.
    std::int32_t getStorageType() const;
    bool isSigned() const;

    // Lookups in the value type: the member with that id, the entry at index
    // (both null without a type) and the union member chosen by value
    // (Lang::NullPointerException without a type).
    Rc::Pointer<Field> getSubField(std::int32_t id) const;
    Rc::Pointer<Field> getSubFieldAt(std::size_t index) const;
    Rc::Pointer<Field> getUnionMember(std::int32_t value) const;

    // In each 32-bit half of flags, the bits of the mask take the value's.
    void setFlags(std::uint32_t valueLow, std::uint32_t valueHigh, std::uint32_t maskLow, std::uint32_t maskHigh);

    bool isSynthetic() const noexcept;
    bool isOffsetFixed() const noexcept;
    bool isOffsetField() const noexcept;
    bool isOffsetFormula() const noexcept;
    // No length source and length not 0 / length 0.
    bool hasFixedLength() const noexcept;
    bool isLengthFromType() const noexcept;
    bool isLengthField() const noexcept;
    bool isLengthFormula() const noexcept;
    bool isLengthInferred() const noexcept;
    bool isCountField() const noexcept;
    bool isCountFormula() const noexcept;
    bool isCountInferred() const noexcept;
    bool isCountUntil() const noexcept;
    // -1 while a count source is set, else count.
    std::int32_t getFixedCount() const noexcept;
    bool isArrayOverlay() const noexcept;
    bool isDescriminatorField() const noexcept;
    bool isDescriminatorFormula() const noexcept;
    bool isValidationField() const noexcept;
    bool isValidationFormula() const noexcept;
    bool hasValidation() const noexcept;
    bool isVisibilityField() const noexcept;
    bool isVisibilityFormula() const noexcept;
    bool hasTti() const noexcept;
    bool isTtiFixed() const noexcept;
    bool isTtiFrameNumber() const noexcept;
    bool isTtiSubframeNumber() const noexcept;
    bool isTtiFormula() const noexcept;
    // The field's own ptr is set.
    bool isPointerField() const noexcept;
    // The field's or its value type's ptr is set.
    bool isPointer() const;
    // A Blob that pads to a multiple of its length.
    bool isPadding() const;

    // 0 while the TTI comes from a formula, else tti.
    std::uint32_t getTti() const noexcept;
    // tti := value; a formula source becomes FIELD_TTI_FIXED.
    void setTti(std::uint32_t value);

    // Plain values; no modified mark.
    std::int32_t getMaxTtiFrame() const noexcept { return m_record.maxTtiFrame; }
    void setMaxTtiFrame(std::int32_t value) noexcept { m_record.maxTtiFrame = value; }
    std::uint32_t getMaxTtiSubframe() const noexcept { return m_record.maxTtiSubframe; }
    void setMaxTtiSubframe(std::uint32_t value) noexcept { m_record.maxTtiSubframe = value; }
    void setElement(std::int32_t index, std::int32_t count) noexcept;
    std::int32_t getElementIndex() const noexcept { return m_elementIndex; }
    std::int32_t getElementCount() const noexcept { return m_elementCount; }
    void setTtiTime(System::Time::Span time) noexcept { m_ttiTime = time; }
    System::Time::Span getTtiTime() const noexcept { return m_ttiTime; }

    // Sources of run-time quantities. Each setter holds its object (null
    // allowed), drops the held object of the other kind of the same
    // quantity, writes the object's id (no id for null) and sets its source
    // bits, also for null, unless said otherwise. Each getter gives the held
    // object; when none is held and the source bits name one, it first
    // holds the one of the stored id: a field from the bound owner
    // (findFieldById), else from the field table, a formula from the
    // formula table. Without a database nothing is loaded. The TTI frame
    // and subframe fields are members of the held value type, not of the
    // owner.
    //
    // Length: bits 9-12 replaced by FIELD_LENGTH_FORMULA; a held length
    // field stays. Null clears bits 9-12 and sets length 0.
    void setLengthFormula(const Rc::Pointer<Formula>& formula);
    Rc::Pointer<Field> getLengthField() const;
    Rc::Pointer<Formula> getLengthFormula() const;

    Rc::Pointer<Field> getOffsetField() const;
    Rc::Pointer<Formula> getOffsetFormula() const;

    // Count: bits 15-18 replaced by FIELD_COUNT_FIELD or FIELD_COUNT_FORMULA.
    // Null clears bits 15-18 and sets count 1.
    void setCountField(const Rc::Pointer<Field>& field);
    void setCountFormula(const Rc::Pointer<Formula>& formula);
    Rc::Pointer<Field> getCountField() const;
    Rc::Pointer<Formula> getCountFormula() const;
    // The count formula again, named by FIELD_COUNT_UNTIL.
    Rc::Pointer<Formula> getCountUntilFormula() const;

    // Union choice, for a field whose type class is UNION only (otherwise the
    // setters do nothing and the getters give null): bits 26-27 cleared, the
    // formula setter sets FIELD_DESCRIMINATOR_FORMULA.
    void setDescriminatorField(const Rc::Pointer<Field>& field);
    void setDescriminatorFormula(const Rc::Pointer<Formula>& formula);
    Rc::Pointer<Field> getDescriminatorField() const;
    Rc::Pointer<Formula> getDescriminatorFormula() const;

    // Visibility: bits 38-39 replaced by FIELD_VISIBLE_FIELD or
    // FIELD_VISIBLE_FORMULA.
    void setVisibilityField(const Rc::Pointer<Field>& field);
    void setVisibilityFormula(const Rc::Pointer<Formula>& formula);
    Rc::Pointer<Field> getVisibilityField() const;
    Rc::Pointer<Formula> getVisibilityFormula() const;

    // Validation: bits 36-37 replaced by FIELD_VALIDATION_FIELD or
    // FIELD_VALIDATION_FORMULA. Null sets no bit, validation 0 and no
    // invalid-value tag, neither held nor by id.
    void setValidationField(const Rc::Pointer<Field>& field);
    void setValidationFormula(const Rc::Pointer<Formula>& formula);
    Rc::Pointer<Field> getValidationField() const;
    Rc::Pointer<Formula> getValidationFormula() const;

    // TTI: bits 59-62 replaced. The frame field sets FIELD_TTI_FRAME_NUMBER
    // but keeps a subframe-number source; the subframe field sets
    // FIELD_TTI_SUBFRAME_NUMBER; both drop the TTI formula. The formula sets
    // FIELD_TTI_FORMULA and drops both fields.
    void setTtiFrameField(const Rc::Pointer<Field>& field);
    void setTtiSubframeField(const Rc::Pointer<Field>& field);
    void setTtiFormula(const Rc::Pointer<Formula>& formula);
    // The frame field serves the frame-number and subframe-number sources.
    Rc::Pointer<Field> getTtiFrameField() const;
    Rc::Pointer<Field> getTtiSubframeField() const;
    Rc::Pointer<Formula> getTtiFormula() const;

    // Synthetic value: a formula sets FIELD_SYNTHETIC, null changes no bit;
    // its id is written at commit.
    void setSyntheticFormula(const Rc::Pointer<Formula>& formula);
    Rc::Pointer<Formula> getSyntheticFormula() const;

    // Layout (FieldLayout.cpp).
    //
    // The offset when the data do not decide it: 0 for a synthetic field;
    // with flag bit 28 offset counts bytes.
    std::int32_t getFixedOffset() const noexcept;
    // Bits of one length unit: 8 for bytes, a character of the value type,
    // else 1.
    std::int32_t getLengthUnit() const;
    // The whole length when the data do not decide it; elementCount (when
    // given) receives the element count, -1 while a count source is set.
    std::int32_t getFixedLength(std::int32_t* elementCount = nullptr) const;
    // The length of one element.
    std::int32_t getElementLength() const;
    std::uint16_t getAlignment() const;
    // An integer, character, enumeration or bitmask shorter than its storage
    // type.
    bool isBitField() const;
    // The count is a yes or no: a Bool count field, or a count formula ending
    // in a logical operator or comparison. Lang::NullPointerException when
    // the count field or formula is missing.
    bool isCountBoolean() const;
    // The index comparison of the value's storage type (11 for Char16[]);
    // Lang::NullPointerException without a type.
    std::int32_t getComparisonType() const;

    // References to rows of other tables (FieldReferences.cpp).
    //
    // The description (descId) and the invalid-value tag (invalidValueTag):
    // a getter gives the held description, else loads the one its id names
    // and holds it; null for no id or without a database. setDescription
    // marks the field modified and gives text to the description the getter
    // finds, else to a new one; an empty text where there is none and the id
    // is no id makes none. setInvalidValueTag holds the description (null
    // allowed) and marks the field modified; a commit writes the held
    // descriptions and takes their ids.
    Rc::Pointer<Description> getDescription();
    void setDescription(std::string_view text);
    Rc::Pointer<Description> getInvalidValueTag();
    void setInvalidValueTag(const Rc::Pointer<Description>& description);

    // Holds format (null allowed); formatId := its id (no id for null),
    // marking the field modified only when formatId changes.
    void setFormat(const Rc::Pointer<Format>& format);
    // The held format, else the stored format of formatId; null for no id,
    // an id not stored, without a database or while its table is gone.
    Rc::Pointer<Format> getFormat() const;

    // The stored unit of unitId; null for no id, an id not stored, without a
    // database or while its table is gone.
    Rc::Pointer<Unit> getUnit() const;

    // For a field without owner or in a union: condition := value, moving the
    // field in its owner's condition map.
    void setCondition(std::int32_t value);

    // Marks the field modified and, unless it or its type is a pointer, its
    // owner and its value type.
    void invalidate();

    // Storage (FieldCommit.cpp).
    //
    // Gives a field without id one from the field table's range of its
    // bound owner's categoryId. False without a database, or without an id
    // and without a bound owner.
    bool ensureId();

    // Writes the field and everything it refers to, bottom up: its value
    // type (unless that is its owner), description, unit, the fields and
    // formulas of its sources, format and invalid-value tag, each taking its
    // id into the row; then the row, a new field after ensureId, else in
    // place of the stored row of its id or as a new one.
    //
    // True with nothing written when the field is not marked modified. The
    // mark is cleared first, so that a field reached again through its own
    // sources is written once. False without a database, for an owner that
    // is missing or whose id is not parentId, for a missing value type id,
    // a synthetic field without formula, a union-typed field whose
    // discriminator gets no id, a failed commit of a value type, source
    // field, formula or format, or a failed ensureId: the mark is put back,
    // and what was written before stays; an exception puts it back too.
    // When the row's write fails the result is false and the mark stays
    // cleared.
    bool commit();

    // Array elements as the record view shows them (FieldElement.cpp). Such
    // fields are never committed.
    //
    // A field for element index of count of this array field: this field's
    // id, owner, format, union choice, synthetic formula, TTI, validation
    // (when set) and visibility sources and values; the name given, count 1,
    // valueType, a fixed offset and length of that many bits, and the flags
    // without the offset, length and count sources, flag bit 28 and the
    // visibility bits.
    Rc::Pointer<Field> createElement(const NameText& name, const Rc::Pointer<Type>& valueType, std::uint32_t offset,
                                     std::uint32_t length, std::int32_t index, std::int32_t count) const;
    // A copy of this element field, its record, owner, format, sources and
    // element members, of valueType.
    Rc::Pointer<Field> copyElement(const Rc::Pointer<Type>& valueType) const;

protected:
    ~Field();

private:
    // The flag bits that choose one source each.
    static constexpr std::int64_t offsetSources = FIELD_OFFSET_FIELD | FIELD_OFFSET_FORMULA;
    static constexpr std::int64_t lengthSources =
        FIELD_LENGTH_FIELD | FIELD_LENGTH_FORMULA | FIELD_LENGTH_INFERRED | FIELD_LENGTH_PADDING;
    static constexpr std::int64_t countSources =
        FIELD_COUNT_FIELD | FIELD_COUNT_FORMULA | FIELD_COUNT_INFERRED | FIELD_COUNT_UNTIL;
    static constexpr std::int64_t descriminatorBits = FIELD_DESCRIMINATOR_FORMULA | FIELD_DESCRIMINATOR_TABLE;
    static constexpr std::int64_t validationBits = FIELD_VALIDATION_FIELD | FIELD_VALIDATION_FORMULA;
    static constexpr std::int64_t visibilityBits = FIELD_VISIBLE_FIELD | FIELD_VISIBLE_FORMULA;
    static constexpr std::int64_t ttiBits =
        FIELD_TTI_FIXED | FIELD_TTI_FRAME_NUMBER | FIELD_TTI_SUBFRAME_NUMBER | FIELD_TTI_FORMULA;

    // The pointer width of the database; Lang::NullPointerException without.
    std::int32_t getPointerWidth() const;
    bool isUnionTyped() const;
    // The value type for the layout questions: as getType, but a field
    // without a database has none to load. The held pointer itself: the
    // layout asks it several times for every member it places.
    const Rc::Pointer<Type>& valueType() const;
    // held, else when named the field of that id, then held: a member of
    // owner when given, else from the field table.
    Rc::Pointer<Field> fieldSource(Rc::Pointer<Field>& held, bool named, std::int32_t id, Type* owner) const;
    // held, else when named the formula of that id, then held.
    Rc::Pointer<Formula> formulaSource(Rc::Pointer<Formula>& held, bool named, std::int32_t id) const;
    void setFlagBits(std::int64_t clear, std::int64_t set) noexcept;
    // Marks the field modified; the views' kept places are worked out again.
    void markModified() noexcept;

    Database* m_database;                     // not counted; null allowed
    Type* m_parentType = nullptr;             // the owner, not counted
    mutable Rc::Pointer<Type> m_type;                 // the value type
    FieldRecord m_record;                     // the stored row
    Rc::Pointer<Description> m_description;   // text of descId; null until loaded or set
    Rc::Pointer<Format> m_format;             // format of formatId; null until set
    bool m_modified = false;                  // changed since the last commit
    mutable Rc::Pointer<Field> m_offsetField;         // gives the offset
    mutable Rc::Pointer<Formula> m_offsetFormula;     // gives the offset
    mutable Rc::Pointer<Field> m_lengthField;         // gives the length
    mutable Rc::Pointer<Formula> m_lengthFormula;     // gives the length
    mutable Rc::Pointer<Field> m_countField;          // gives the count
    mutable Rc::Pointer<Formula> m_countFormula;      // gives the count, or ends the elements
    mutable Rc::Pointer<Field> m_descriminatorField;  // chooses the union member
    mutable Rc::Pointer<Formula> m_descriminatorFormula; // chooses the union member
    mutable Rc::Pointer<Field> m_visibilityField;     // says whether the field shows
    mutable Rc::Pointer<Formula> m_visibilityFormula; // says whether the field shows
    mutable Rc::Pointer<Formula> m_syntheticFormula;  // computes a synthetic value
    mutable Rc::Pointer<Field> m_validationField;     // says whether the value is valid
    mutable Rc::Pointer<Formula> m_validationFormula; // says whether the value is valid
    Rc::Pointer<Description> m_invalidValueTag; // text of invalidValueTag; null until loaded or set
    mutable Rc::Pointer<Field> m_ttiFrameField;       // frame number of the TTI
    mutable Rc::Pointer<Field> m_ttiSubframeField;    // subframe number of the TTI
    mutable Rc::Pointer<Formula> m_ttiFormula;        // computes the TTI
    std::int32_t m_elementIndex = -1;         // index of an array element the record view made
    std::int32_t m_elementCount = -1;         // elements of that array
    System::Time::Span m_ttiTime;             // TTI time the record view keeps
};

LANG_TYPE_NAME(Field, "class Db::Field")

} // namespace Db
