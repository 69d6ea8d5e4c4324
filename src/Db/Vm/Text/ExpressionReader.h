#pragma once

// Builds the expression tree of one formula text from the parser's calls,
// resolving the names in the text against a database's schema: the fields of
// the formula's own type, of nested and parent types, enum values and
// globals. The tree is built on a stack, each entry with the type in which a
// following ".name" is looked up.
//
// Names that cannot be resolved and syntax errors are published as messages
// through App::MessagePublisher (level 1 a warning, 2 an error) and never
// stop the read; an unknown field then reads as a parent reference, an
// unknown enum value or global pushes nothing.

#include "Db/Schema/Type.h"
#include "Db/Schema/TypeCache.h"
#include "Db/Storage/RecordText.h"
#include "Db/Tables/Database.h"
#include "Db/Vm/Text/ExpressionInterface.h"
#include "Db/Vm/Tree/Expression.h"
#include "Lang/Strings.h"
#include "Lang/TypeName.h"
#include "Rc/Pointer.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace Db {
class Field;
} // namespace Db

namespace Db::Vm {

class FunctionId;

class ExpressionReader : public Db::ExpressionInterface {
public:
    // One stack entry: a built expression and the type a ".name" after it is
    // looked up in (for a field read, the field's own type).
    struct StackItem {
        ExpressionPointer expression; // never null once pushed
        Rc::Pointer<Db::Type> type;   // may be null
    };

    // The most entries one read pushes. The tree's printing, compiling and
    // release recurse once per level, so a longer text would risk the
    // machine stack; no formula the system writes comes near it.
    static constexpr std::size_t maxPushes = 1000;

    // Names resolve in database, cache first; ".name" in defaultType. Each
    // may be null.
    ExpressionReader(const Rc::Pointer<Db::Database>& database, const Rc::Pointer<Db::TypeCache>& cache,
                     const Rc::Pointer<Db::Type>& defaultType);
    ~ExpressionReader();

    ExpressionReader(const ExpressionReader&) = delete;
    ExpressionReader& operator=(const ExpressionReader&) = delete;

    // Parses text (up to its first zero byte; null reads as empty) and
    // returns the top entry's expression, or null. After a syntax error the
    // expression built so far is returned. A reader serves one text: the
    // stack is not emptied. Throws Lang::Exception for an unknown function,
    // a wrong argument count, a field that cannot take an id, a text past
    // maxPushes, and the Lang::NullPointerException of a node or counted
    // pointer given nothing (".^" without a default type, an operator short
    // of an operand); the reader is then only fit to be destroyed.
    ExpressionPointer read(const char* text);

    // True when the last read was complete: the parser accepted the text,
    // nothing but "No type context available" was published, and exactly one
    // entry is left.
    bool succeeded() const;
    // The parser's result of the last read: 0 accepted, 1 a syntax error, 2
    // nested past the parser's stack; -1 before a read ends.
    int parseResult() const noexcept { return m_parseResult; }
    // The parser's first error message of the read, "" when none.
    const Lang::String& firstParserError() const noexcept { return m_firstParserError; }

    // Pushes expression with type, or with the current type when type is
    // null. Throws Lang::Exception "Formula expression is too large" beyond
    // maxPushes in one reader.
    void push(const ExpressionPointer& expression, const Rc::Pointer<Db::Type>& type = nullptr);
    // Removes the top entry and returns its expression; null when empty.
    ExpressionPointer pop();
    // The top entry's expression; null when empty.
    ExpressionPointer top() const;
    // The top entry's type, or the default type when the stack is empty.
    Rc::Pointer<Db::Type> currentType() const;
    std::size_t size() const noexcept { return m_stack.size(); }

    // The type cache holds under id, or null (also for a null cache).
    static Rc::Pointer<Db::Type> lookupById(const Rc::Pointer<Db::TypeCache>& cache, std::int32_t id);
    // The first type in the cache's list whose name equals name (same length
    // up to the first zero byte and same bytes), or null.
    static Rc::Pointer<Db::Type> lookupByName(const Rc::Pointer<Db::TypeCache>& cache, const Db::NameText& name);

    void onError(const Db::Vm::Location& location, const char* message) override;

    // Constants.
    void onIntegerConstant(const Lang::Atom& value) override;
    void onFloatingConstant(const Lang::Atom& value) override;
    // A signed 32-bit constant of the first character after an optional L
    // and the quote: C's simple, octal and \x escapes are read; a narrow
    // constant is taken as a signed char, a wide one as an unsigned byte;
    // an empty one is 0.
    void onCharacterConstant(const Lang::Atom& value) override;

    // Operators: the operands are popped right first.
    void onNegateExpression() override;
    void onComplementExpression() override;
    void onNotExpression() override;
    void onAddExpression() override;
    void onSubtractExpression() override;
    void onMultiplyExpression() override;
    void onDivideExpression() override;
    void onModuloExpression() override;
    void onShiftLeftExpression() override;
    void onShiftRightExpression() override;
    void onAndExpression() override;
    void onOrExpression() override;
    void onXorExpression() override;
    void onEqualExpression() override;
    void onNotEqualExpression() override;
    void onLessExpression() override;
    void onGreaterExpression() override;
    void onLessEqualExpression() override;
    void onGreaterEqualExpression() override;
    void onLogicalAndExpression() override;
    void onLogicalOrExpression() override;
    void onConditionalExpression() override;

    // Attributes.
    void onSizeofExpression() override;
    void onGetFieldIndexExpression() override;
    void onGetFieldCountExpression() override;
    void onGetThisIndexExpression() override;
    void onGetThisCountExpression() override;

    // The switch, built from its last case to its first. The entry taken as
    // the switch must be one, else the counted pointer's
    // Lang::NullPointerException.
    void onDefaultCaseStatement() override;
    void onCaseStatement(const Lang::Atom& caseValue) override;
    void onCaseList(const Lang::Atom& caseValue) override;
    void onSwitchExpression() override;

    // A built-in function by its exact name, with the number of arguments
    // written: "Function foo not found", "Not enough arguments to pow" and
    // "Too many arguments to function sqrt" are thrown before anything is
    // popped.
    void onFunctionCall(const Lang::Atom& name, const Lang::Atom& argumentCount) override;
    // The function operations the parser never calls pop their arguments.
    void onLog10() override;
    void onPow() override;
    void onSqrt() override;
    void onSine() override;
    void onCosine() override;
    void onTangent() override;
    void onArcSine() override;
    void onArcCosine() override;
    void onArcTangent() override;

    // Names (ExpressionReaderNames.cpp).
    void onGetThisFieldExpression(const Lang::Atom& name) override;
    void onGetFieldExpression(const Lang::Atom& name) override;
    void onGetArrayFieldExpression() override;
    void onGetThisFieldParentExpression() override;
    void onGetFieldParentExpression() override;
    void onEnumOrGlobalValue(const Lang::Atom& left, const Lang::Atom& right) override;

private:
    // Publishes a message from location (a LANG_HERE text); every message
    // but "No type context available" makes the read incomplete.
    void publish(std::int32_t level, const Lang::String& location, const Lang::String& title,
                 const Lang::String& text);

    // Pops right and left and pushes Node(left, right).
    template <class Node>
    void binary();
    // Pops the operand and pushes Node(operand).
    template <class Node>
    void unary();
    // Pops the operand and pushes a read of its attribute.
    void attributeOf(std::uint16_t attribute);
    // Pops the function's declared arguments, the last first, and pushes its
    // call; an empty stack throws "Not enough arguments to " + the name from
    // function.
    void call(FunctionId id, const char* function);

    // The field of that name: among type's members, or, without a type,
    // after the "No type context available" warning from location, the
    // first in the database's field table. Null when there is none.
    Rc::Pointer<Db::Field> findField(const Rc::Pointer<Db::Type>& type, const Db::NameText& name,
                                     const Lang::String& location);
    // Pushes a read of field from object (null: the current record) with the
    // field's type as the entry's; a field without an id takes one first,
    // else Lang::NullPointerException "Field ID is NULL" from function.
    void pushFieldRead(const Rc::Pointer<Db::Field>& field, const ExpressionPointer& object, const char* function);
    // Pushes the read standing for a field that was not found: the parent
    // reference of object, type i.
    void pushMissingField(const ExpressionPointer& object);
    // type's parent: from the cache by its parent type id, else its own.
    Rc::Pointer<Db::Type> parentOf(const Rc::Pointer<Db::Type>& type) const;
    // Warns that type (null: nameless) has no parent type.
    void publishNoParent(const Rc::Pointer<Db::Type>& type, const Lang::String& location);

    Rc::Pointer<Db::Database> m_database;  // where names resolve; may be null
    Rc::Pointer<Db::TypeCache> m_cache;    // consulted first for types; may be null
    Rc::Pointer<Db::Type> m_defaultType;   // the formula's record type; may be null
    std::deque<StackItem> m_stack;         // the expressions built so far, top at the back
    std::size_t m_pushes = 0;              // pushes since construction
    int m_parseResult = -1;                // the parser's result; -1 before a read ends
    bool m_incomplete = false;             // a message other than the no-type warning went out
    Lang::String m_firstParserError;       // the first message of onError
};

LANG_TYPE_NAME(ExpressionReader, "class Db::Vm::ExpressionReader")

} // namespace Db::Vm
