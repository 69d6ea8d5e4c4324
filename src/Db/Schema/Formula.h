#pragma once

// A formula in memory: its id, its byte code and copies of the records that
// hold it in __tblFormulas.

#include "Db/Tables/FormulaRecord.h"
#include "Db/View/ContextFrame.h"
#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Run/Program.h"
#include "Db/Vm/Tree/Expression.h"
#include "Lang/TypeName.h"
#include "Mem/CheckedPointer.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"
#include "Variant/Atom.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Db {

class Database;
class Type;
class TypeCache;

class Formula : public Rc::IRefCount {
public:
    using Instructions = std::vector<Vm::Word>;

    // An empty formula of the database: no id, no records, no words, not
    // modified.
    explicit Formula(const Rc::Pointer<Database>& database);

    // The stored formula id of the database, loaded; an id without records
    // gives a formula without words.
    Formula(std::int32_t id, const Rc::Pointer<Database>& database);

    // The formula a stored record belongs to (its formulaId), loaded whole.
    Formula(const FormulaRecord& record, const Rc::Pointer<Database>& database);

    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

    // A new formula of database (no id) holding the compiled words of
    // expression, modified, its output type tag set by decompile. The
    // compiler's and the decompiler's exceptions pass through; a null
    // expression throws the compiler's Lang::NullPointerException.
    static Rc::Pointer<Formula> fromExpression(const Rc::Pointer<Database>& database,
                                               const Vm::ExpressionPointer& expression);

    // A new formula of type's database (no id) compiled from formula text,
    // in which ".name" reads the field name of type and cache (null allowed)
    // is asked for types before the database. A text that gives no
    // expression, or is read incompletely (a syntax error, an unresolved
    // name or more than one expression left), throws Lang::Exception
    // `Failed to compile formula "<text>"`, followed by ": " and the reason
    // where one is known: "it nests too deep" (past the parser's stack),
    // `"<name>" names no field, global or function` (a name standing alone,
    // not written as a field ".name", a global or enum "G.name" or a call),
    // "an operator without operand" (an operator where an operand must be),
    // "it holds no expression" (blanks alone). The reader's exceptions pass
    // through. No formula is made when it throws.
    static Rc::Pointer<Formula> compile(const char* text, const Rc::Pointer<Type>& type,
                                        const Rc::Pointer<TypeCache>& cache);

    // Sets the output type tag, word 0: eight zero bytes whose operand type
    // is the type of the expression the words rebuild (decoded over the
    // formula's database), or i when they rebuild nothing. The tag replaces a
    // word 0 whose opcode is 0 and is put in front of any other; an empty
    // formula gets the tag alone. A null expression on top (words that only
    // push the empty expression, a lone tag among them) throws Rc::Pointer's
    // Lang::NullPointerException; the decompiler's exceptions pass through.
    // The words are unchanged after a throw.
    void decompile();

    Database* getDatabase() const noexcept { return m_database.get(); }

    // The formula id; no id until the first commit gives one.
    std::int32_t getId() const noexcept { return m_id; }

    // The byte code, word 0 first.
    const Instructions& getInstructions() const noexcept { return m_instructions; }

    // Reads every record of the id from __tblFormulas into the record set
    // and makes the words the first nInstructions words of each, joined in
    // record id order; a stored count above 50 reads as 50. The formula is
    // then not modified. A record shorter than FormulaRecord throws
    // Lang::InsufficientBufferException and leaves the formula as it was;
    // without a database the checked pointer throws
    // Lang::NullPointerException.
    void load();

    bool isModified() const noexcept { return m_modified; }

    // Stores a modified formula in __tblFormulas, (n + 49) / 50 records for
    // n words, and clears the mark; true, with nothing written, when it is
    // not modified. The first commit takes a formula id. The records reuse
    // the record set's ids lowest first, then take new user-range record ids;
    // records left over from longer words are erased. False at the first
    // store or erase that fails: the formula stays modified and its record
    // set keeps every record id it has taken, so that the next commit
    // rewrites them all. Throws Lang::Exception "Invalid formulat output type
    // tag" when word 0 is not a tag (also for no words), before anything is
    // written or changed.
    bool commit();

    // Replaces the byte code and marks the formula modified. The caller
    // supplies the output type tag as word 0.
    void setInstructions(const Instructions& words);

    // Runs every word, the tag first, against frame (null allowed), and reads
    // the value left on top as the tag's result type says: Int64 (0), Uint64
    // (1) or Double (2), the bits taken as they are. A formula without words
    // has result type 0. Throws Lang::Exception "Unknown return type" for any
    // other type, checked first, then the refusal of words that did not pass
    // the check made when they were loaded, compiled or set (Vm::Program),
    // and "Formula left no value" when the run leaves the stack empty; the
    // evaluator's exceptions pass through. A
    // formula (known by its id when it has one) already being evaluated with
    // the same frame on this thread throws "Formula evaluation is circular".
    // The formula is not changed.
    Lang::Atom evaluate(const Rc::Pointer<ContextFrame>& frame) const;

protected:
    ~Formula();

private:
    // Checks the words as they now are, for evaluate.
    void checkInstructions();
    // The result type word 0 gives (typeI without words), as evaluate reads
    // it; above typeF for none it knows.
    static std::uint8_t resultTypeOf(const Instructions& words) noexcept;

    // Orders records by their own id.
    struct ById {
        bool operator()(const FormulaRecord& a, const FormulaRecord& b) const noexcept { return a.id < b.id; }
    };

    Mem::CheckedPointer<Database> m_database;    // not counted
    std::int32_t m_id;                           // formula id, or no id
    std::set<FormulaRecord, ById> m_records;     // the stored chunks, as last loaded or committed
    Instructions m_instructions;                 // byte code
    Vm::Program m_program;                       // m_instructions, checked and decoded
    std::uint8_t m_resultType = Vm::typeI;       // resultTypeOf(m_instructions), kept with m_program
    bool m_modified = false;                     // words replaced since the last load or commit
};

LANG_TYPE_NAME(Formula, "class Db::Formula")

} // namespace Db
