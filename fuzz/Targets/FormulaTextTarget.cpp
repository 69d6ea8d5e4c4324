#include "Targets/FormulaTextTarget.h"

#include "Targets/FuzzInput.h"

#include "Bit/Buffer.h"
#include "Db/BuiltinType.h"
#include "Db/Database.h"
#include "Db/EnumValue.h"
#include "Db/ExpressionInterface.h"
#include "Db/Field.h"
#include "Db/Formula.h"
#include "Db/Global.h"
#include "Db/GlobalTable.h"
#include "Db/Record.h"
#include "Db/SystemEnumerations.h"
#include "Db/Type.h"
#include "Db/TypeCache.h"
#include "Db/TypeTable.h"
#include "Db/Vm/ExpressionReader.h"
#include "Db/Vm/FormulaGrammar.h"
#include "Db/Vm/Scanner.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "System/Path.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace Fuzz {
namespace {

// Takes every construct without building anything and counts the errors.
class ErrorCounter : public Db::ExpressionInterface {
public:
    void onError(const Db::Vm::Location&, const char*) override { ++errors; }

    int errors = 0; // onError calls so far
};

void scanToEnd(const std::string& text)
{
    Db::Vm::Scanner scanner(text.c_str());
    Db::Vm::Location location{1, 1, 1, 1};
    Lang::Atom value;
    auto previous = std::make_tuple(1, 1);
    for (std::size_t calls = 1;; ++calls) {
        const int code = scanner.lex(value, location);
        const auto first = std::make_tuple(location.first_line, location.first_column);
        const auto last = std::make_tuple(location.last_line, location.last_column);
        if (last < previous)
            broken("the scanner's location never goes back");
        if (code == 0)
            break;
        if (first < previous)
            broken("a token starts where the one before it ended or later");
        previous = last;
        if (calls > text.size())
            broken("the scanner reaches the end within a call per byte");
    }
    if (scanner.lex(value, location) != 0)
        broken("the scanner stays at the end");
}

void parse(const std::string& text)
{
    ErrorCounter reader;
    Db::Vm::Scanner scanner(text.c_str());
    const int result = yyparse(reader, scanner);
    if (result < 0 || result > 2)
        broken("the parser returns 0, 1 or 2");
    if (reader.errors != (result == 0 ? 0 : 1))
        broken("the parser reports exactly one error when it fails, none when it succeeds");
}

Db::NameText nameOf(const char* text)
{
    Db::NameText name;
    name.assign(text);
    return name;
}

// The schema the texts are read over, in a fresh database of its own: the
// reader's lookups fill the tables' caches, which must not carry over from
// one input to the next.
//   Rec (5000) { a Int32; b Uint16; f Float32; i Uint8; arr Uint8[3]; s S },
//   parent P (5002) { p Int32 }; S (5001) { x Uint8 }; E (5003) enum
//   { V = 3 }; the global G (7) of type S.
class Schema {
public:
    Schema()
    {
        std::uint32_t disposition = 2, access = 3, share = 0; // create always, read and write, exclusive
        m_database->open(System::Path(), disposition, access, share);
        const Rc::Pointer<Db::Type> s = type(Db::TYPE_CLASS_STRUCT, "S", 5001);
        s->addField(field("x", 5, 201));
        const Rc::Pointer<Db::Type> p = type(Db::TYPE_CLASS_STRUCT, "P", 5002);
        p->addField(field("p", 3, 301));
        m_record = type(Db::TYPE_CLASS_STRUCT, "Rec", 5000);
        m_record->setReferencedType(5002);
        m_record->addField(field("a", 3, 101));
        m_record->addField(field("b", 6, 102));
        m_record->addField(field("f", 11, 103));
        m_record->addField(field("i", 5, 104));
        const Rc::Pointer<Db::Field> arr = field("arr", 5, 105);
        arr->editRecord().count = 3;
        m_record->addField(arr);
        const Rc::Pointer<Db::Field> member = field("s", 5001, 106);
        member->setType(s);
        m_record->addField(member);
        type(Db::TYPE_CLASS_ENUM, "E", 5003)->addEnumValue(Db::EnumValue::create(3, nameOf("V")));
        const Rc::Pointer<Db::Global> global = Rc::Heap<Db::Global>::create(m_database);
        global->editRow().id = 7;
        global->editRow().name = nameOf("G");
        global->setType(s);
        m_database->getGlobalTable()->addGlobal(global);
    }

    // The members and their types hold each other.
    ~Schema()
    {
        for (const Rc::Pointer<Db::Type>& type : m_types)
            type->clearFieldList();
    }

    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    const Rc::Pointer<Db::Type>& record() const { return m_record; }

    // A record of Rec: a -3, b 5, f 0.5, i 1, arr {10, 20, 30}, s.x 7.
    Rc::Pointer<Db::ContextFrame> frame() const
    {
        static const std::uint8_t bytes[] = {0xFD, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0, 0x3F, 1, 10, 20, 30, 7};
        return Rc::Heap<Db::Record>::create(m_record, Bit::Buffer::fromBits(bytes, sizeof bytes * 8, 0))->getFrame();
    }

private:
    // A type cached under id, as a committed one is.
    Rc::Pointer<Db::Type> type(std::int32_t kind, const char* name, std::int32_t id)
    {
        const Rc::Pointer<Db::Type> made = Rc::Heap<Db::Type>::create(m_database);
        made->setKind(kind);
        made->setName(nameOf(name));
        made->setId(id);
        m_database->getTypeTable()->cacheType(made);
        m_types.push_back(made);
        return made;
    }

    // A field of built-in type builtin with id.
    Rc::Pointer<Db::Field> field(const char* name, std::int32_t builtin, std::int32_t id) const
    {
        const Rc::Pointer<Db::Field> made = Db::Field::create(nameOf(name), Db::getBuiltinType(builtin, m_database.get()));
        made->setDatabase(m_database.get());
        made->editRecord().id = id;
        return made;
    }

    Rc::Pointer<Db::Database> m_database = Rc::Heap<Db::Database>::create(4096u); // a temporary file
    std::vector<Rc::Pointer<Db::Type>> m_types;                                  // every type made
    Rc::Pointer<Db::Type> m_record;                                              // Rec
};

// Reads the text over Rec and, where the read is complete, compiles and
// evaluates it.
void compile(const std::string& text)
{
    const Schema schema;
    bool complete = false;
    {
        Db::Vm::ExpressionReader over(Rc::Pointer<Db::Database>(schema.record()->getDatabase()), nullptr,
                                      schema.record());
        try {
            complete = over.read(text.c_str()) && over.succeeded();
        } catch (const Lang::Exception&) {
            return;
        }
    }
    if (!complete)
        return;
    Rc::Pointer<Db::Formula> formula;
    try {
        formula = Db::Formula::compile(text.c_str(), schema.record(), nullptr);
    } catch (const Lang::Exception&) {
        broken("a complete read compiles");
    }
    if (formula->getInstructions().empty() || formula->getInstructions().front().opcode() != 0)
        broken("a compiled formula starts with its output type tag");
    try {
        formula->evaluate(schema.frame());
    } catch (const Lang::Exception&) {
    }
}

} // namespace

void runFormulaText(const std::uint8_t* data, std::size_t size)
{
    if (size > maxInputSize)
        return;
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    try {
        scanToEnd(text);
        parse(text);
        compile(text);
    } catch (const Lang::Exception&) {
    }
}

} // namespace Fuzz
