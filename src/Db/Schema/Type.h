#pragma once

// The description of a value layout: one row of __tblTypes in memory. A type
// is a scalar, an enumeration or bitmask with its values, a string, a blob, a
// structure of member fields, or a union of member fields chosen by a
// condition. It answers the length, alignment and storage-type questions that
// tables and the record view ask, and lays out its members.
//
// A type made in memory holds an empty field list and an empty value list
// from the start; a stored type loads them from the field and enum value
// tables on first use (a stored type without a database starts them empty).
// A type and its members hold
// each other (the type counts its fields, each field points back without a
// count): whoever drops a type with members calls clearFieldList first.
//
// Walks that go one member type deeper per level (getAlignment,
// getLengthInBits, calculateLength, isRecursive, invalidate, commit) share
// the bound of NestingDepth: a schema nested deeper throws its
// Lang::Exception, naming the type where the bound was met.

#include "Db/Schema/Description.h"
#include "Db/Schema/EnumValueList.h"
#include "Db/Schema/FieldList.h"
#include "Db/Schema/ShapeGeneration.h"
#include "Db/Storage/RecordText.h"
#include "Db/Storage/TypeRecord.h"
#include "Lang/TypeName.h"
#include "Mem/SharedPointer.h"
#include "Rc/IRefCountEx.h"
#include "Rc/Pointer.h"
#include "System/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Db {

class Database;
class Field;
class Formula;

class Type : public Rc::IRefCountEx {
public:
    using FieldIterator = FieldList::Entries::const_iterator;

    // A new type of the database (null allowed): class -1, category 3,
    // counts 1, packing 1, no ids, length 0, empty lists held; not marked
    // modified.
    explicit Type(const Rc::Pointer<Database>& database);

    // A stored row of the database, copied whole; its lists load on first
    // use. Not marked modified.
    Type(const TypeRecord& record, const Rc::Pointer<Database>& database);

    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    void onCreate() override;
    void onFinalRelease() override;

    Database* getDatabase() const noexcept { return m_database; }

    // The stored row. editRecord is the way to write a member directly; it
    // marks the type modified.
    const TypeRecord& getRecord() const noexcept { return m_record; }
    TypeRecord& editRecord() noexcept;

    bool isModified() const noexcept { return m_modified; }
    std::int32_t getId() const noexcept { return m_record.id; }
    const NameText& getName() const noexcept { return m_record.name; }
    std::int32_t getKind() const noexcept { return m_record.typeClass; }

    // Every setter marks the type modified unless it says otherwise.
    void setId(std::int32_t id);
    void setName(const NameText& name);

    // Nothing when equal. TYPE_CLASS_ENUM also fixes the length at 64 bits.
    void setKind(std::int32_t typeClass);

    // In each 32-bit half of flags, the bits of the mask take the value's.
    void setFlags(std::uint32_t valueLow, std::uint32_t valueHigh, std::uint32_t maskLow, std::uint32_t maskHigh);

    // For enumerations, structures and unions only: parentTypeId := typeId.
    void setReferencedType(std::int32_t typeId);

    // For a union only: its default member; marks modified only on a change.
    void setDefaultField(std::int32_t fieldId);
    // A union's default member, else no id.
    std::int32_t getDefaultField() const noexcept;
    // A string's character type, else no id.
    std::int32_t getCharType() const noexcept;

    bool isSigned() const noexcept;
    bool isLengthInferred() const noexcept;
    bool isCUnion() const noexcept;

    // length := bits. -1 clears TYPE_LENGTH_FIXED and lays the type out
    // again; any other value replaces the length sources by TYPE_LENGTH_FIXED.
    void setLength(std::int32_t bits);

    // Keeps field and clears the length sources; a field sets
    // TYPE_LENGTH_FIELD and length := its id, null lays the type out again.
    void setLengthField(const Rc::Pointer<Field>& field);
    // The kept field, else with TYPE_LENGTH_FIELD the member whose id is
    // length, which is then kept; null when there is none.
    Rc::Pointer<Field> getLengthField();

    // As setLengthField, with TYPE_LENGTH_FORMULA and the formula's id.
    void setLengthFormula(const Rc::Pointer<Formula>& formula);
    // The kept formula, else with TYPE_LENGTH_FORMULA the formula whose id
    // is length, loaded from the formula table and then kept; null without
    // a database.
    Rc::Pointer<Formula> getLengthFormula();

    // The type of parentTypeId from the type table; null without database
    // or id.
    Rc::Pointer<Type> getParentType() const;

    // Layout (TypeLayout.cpp). All lengths count bits; -1 stands for a length
    // the data decide. A pointer needs the database's pointer width: without
    // a database it throws Lang::NullPointerException.
    //
    // The built-in storage type 0 to 15 of a value; 15 also for none.
    std::int32_t getStorageType() const;
    // The alignment of a value; 1 for no alignment.
    std::uint16_t getAlignment();
    // The length of a whole value (count elements).
    std::int32_t getLengthInBits();
    // Lays out a structure or union: member offsets and, unless a length
    // source is set, length (marking modified when it changes). Nothing for
    // other classes. Throws Lang::NullPointerException at a gap in the list.
    // A layout is worked out once per schema change (ShapeGeneration): asked
    // again with none in between, the members it places are marked modified
    // and keep their offsets, and the length stays.
    void calculateLength();
    // The type contains itself other than through a pointer. Worked out once
    // per schema change; a walk that found none answers for every type it
    // walked.
    bool isRecursive();

    // Lazy loading (TypeLoading.cpp), under the type's mutex.
    //
    // Holds the members of a structure or union: false for other classes;
    // true when a list is already held (also one with gaps or emptied);
    // false without a database. Otherwise a new list is held and receives
    // the stored fields of this id in the order of the field table's
    // parentId index, each bound to this type (and so marked modified), put
    // at its position and, in a union, entered under its condition; false
    // when a position is then left empty, the list held with its gaps.
    // Throws Lang::Exception "FieldTable is NULL" without a field table,
    // Lang::OutOfRangeException "position" for a stored position of 65536
    // or more, and the list's and the union's clash exceptions; the list
    // keeps the fields entered before.
    bool loadFieldList();
    // The member list of a structure or union: the held list once loaded,
    // null for other classes and when loading gives false. A type without
    // a database starts an empty list.
    Mem::SharedPointer<FieldList> getFieldList();
    // The entries of the member list; Lang::NullPointerException for a type
    // without one.
    FieldIterator fieldsBegin();
    FieldIterator fieldsEnd();

    // Appends field as the last member of a structure or union (nothing for
    // null or another class): binds it to the database and to this type,
    // marks both modified, fixes a union member at offset 0 and enters its
    // condition, then lays the type out again.
    void addField(const Rc::Pointer<Field>& field);
    // addField for each of fields in order, with one layout after the last:
    // a union of many members is laid out once, not once per member. A
    // refused member ends the adds before the layout; commit lays out again.
    void addFields(const std::vector<Rc::Pointer<Field>>& fields);
    // addField without the layout, so that a type built member by member is
    // laid out once. The type's own length is laid out again when it is next
    // asked for (getLengthInBits), and the members placed before field keep
    // their places when field makes the type contain itself, as addField
    // leaves them. REQUIRES: calculateLength (or commit) before the members'
    // offsets are read.
    void appendField(const Rc::Pointer<Field>& field);

    // The first member with that id or that name (all 256 bytes compared);
    // the entry at index (null at a gap or past the end). Null for a type
    // without members.
    Rc::Pointer<Field> findFieldById(std::int32_t id);
    Rc::Pointer<Field> findFieldByName(const NameText& name);
    Rc::Pointer<Field> getFieldAt(std::size_t index);

    // Empties the member list and the condition map (the list object stays)
    // and unbinds the members it drops from this type.
    void clearFieldList();

    // Union conditions. insertCondition enters field under its condition
    // (nothing for another class, for null and for the default member);
    // entering the member already there is no error, another member under a
    // taken condition throws Lang::Exception `Duplicate condition (3) in
    // field "b" in union "U"` and enters nothing.
    void insertCondition(const Rc::Pointer<Field>& field);
    // Moves field from oldCondition to its present condition.
    void rekeyCondition(const Rc::Pointer<Field>& field, std::int32_t oldCondition);
    // The member chosen by value, else the default member, else null.
    Rc::Pointer<Field> getUnionMember(std::int32_t value);

    // Holds the values of an enumeration or bitmask as loadFieldList holds
    // members, in the order of the enum value table's parentId index, each
    // bound to this type. Throws Lang::Exception "EnumValueTable is NULL"
    // without an enum value table.
    bool loadEnumValueList();
    // The value list of an enumeration or bitmask: the held list once
    // loaded, null for other classes and when loading gives false. A type
    // without a database starts an empty list.
    Mem::SharedPointer<EnumValueList> getEnumValueList();
    // Appends value to an enumeration or bitmask (nothing for null or another
    // class), binding it to the database; marks modified.
    void addEnumValue(const Rc::Pointer<EnumValue>& value);
    // The first value of that name (all 256 bytes compared), else null.
    Rc::Pointer<EnumValue> findEnumValueByName(const NameText& name);

    // Texts (TypeDescriptions.cpp): the description (descId), the print
    // format (printFormatId) and the print argument list (printArgId). A
    // getter gives the held description, else loads the one its id names
    // and holds it; null for no id or without a database. A setter marks the
    // type modified and gives text to the description the getter finds,
    // else to a new one; an empty text where there is none and the id is no
    // id makes none. A commit writes the held descriptions.
    Rc::Pointer<Description> getDescription();
    Rc::Pointer<Description> getPrintFormat();
    Rc::Pointer<Description> getPrintArg();
    void setDescription(std::string_view text);
    void setPrintFormat(std::string_view text);
    void setPrintArg(std::string_view text);

    // Marks the type modified and, once per type, every member and every type
    // that embeds it or that it embeds other than through a pointer.
    void invalidate();

    // Writes the type and everything it refers to, bottom up (TypeCommit.cpp):
    // the held descriptions; a new id from the type table's range of
    // categoryId when it has none; for a structure or union the layout and
    // every member, bound to this type at positions 0 to n - 1 in list
    // order, and the length field's id; the length formula; an enumeration's
    // or bitmask's values; then the row, in place of the stored row of its
    // id or as a new one. The committed type enters the type table's cache
    // (an id already cached keeps its entry).
    //
    // True with nothing written when the type is not marked modified. The
    // mark is cleared first, which ends the recursion through types and
    // fields that refer to each other. False without a database, without a
    // member or value list, when a member, formula or enum value commit
    // fails, or when a length field has no id: the mark is put back, and
    // what was written before stays. An exception (a gap in the member list
    // gives Lang::NullPointerException) puts it back too. When the row's
    // write fails the result is false and the mark stays cleared.
    bool commit();

protected:
    ~Type();

private:
    // addField without the layout.
    void attachField(const Rc::Pointer<Field>& field);
    // Would field, as a member, make this type contain itself?
    bool wouldContainItself(const Field& field);

    // Does the type enter a path of enclosing types, or is it on it?
    // cleared receives the types walked without meeting the path, each
    // marked with walk (a number of this walk alone) and keeping the levels
    // its walk entered; they are not walked again, so a type shared by many
    // members costs one walk.
    bool isContainedIn(std::vector<const Type*>& path, std::vector<Type*>& cleared, std::uint64_t walk);
    // calculateLength's work: places the members and gives the length.
    std::int32_t layOutMembers();
    // A layout asked again with no change: the members it placed are marked
    // modified, as placing them marks them.
    void markPlacedMembers();
    // length := bits unless a length source is set; modified on a change.
    void setComputedLength(std::int32_t bits);
    // The pointer width of the database; Lang::NullPointerException without.
    std::int32_t getPointerWidth() const;
    // Marks the type modified; the views' kept places are worked out again.
    void markModified() noexcept;
    bool isAggregate() const noexcept;
    bool isEnumeration() const noexcept;

    Database* m_database;                          // not counted; null allowed
    TypeRecord m_record;                           // the stored row
    Mem::SharedPointer<FieldList> m_fieldList;     // members; absent until loaded
    std::unordered_map<std::int32_t, Rc::Pointer<Field>> m_conditions; // union members by condition
    Mem::SharedPointer<EnumValueList> m_enumValues; // values; absent until loaded
    bool m_modified = false;                       // changed since the last commit
    Rc::Pointer<Field> m_lengthField;              // the member giving the length
    Rc::Pointer<Formula> m_lengthFormula;          // the formula giving the length
    Rc::Pointer<Description> m_description;        // text of descId; null until loaded or set
    Rc::Pointer<Description> m_printFormat;        // text of printFormatId; likewise
    Rc::Pointer<Description> m_printArg;           // text of printArgId; likewise
    System::Mutex m_mutex;                         // held while a list is started or emptied
    bool m_aligning = false;                       // getAlignment is walking the members
    bool m_layoutPending = false;                  // members appended since the last layout
    // The kept answers: each with the ShapeGeneration count it holds under
    // and the nesting levels its walk entered.
    std::uint64_t m_containmentAt = ShapeGeneration::never; // when isRecursive was worked out
    std::uint32_t m_containmentLevels = 0;                   // levels its walk entered
    bool m_recursive = false;                                // its answer
    std::uint64_t m_laidOutAt = ShapeGeneration::never;     // when calculateLength last laid out
    std::uint32_t m_layoutLevels = 0;                        // levels that layout entered
    bool m_layoutPlaced = false;                             // that layout placed struct members
    std::uint64_t m_clearedInWalk = 0;                       // the containment walk that last cleared it
};

LANG_TYPE_NAME(Type, "class Db::Type")

} // namespace Db
