/*
 * Runs a range of byte code words by calling the handler of each word until the position reaches
 * the end, and builds the tables that lookup uses. makeHandlers lays out one handler per opcode,
 * operand type and form, and makeDispatch spreads these over a word's first two bytes for
 * handlerOf. Cells without behaviour hold invalid, which throws, so the loop in execute tests no
 * word itself. Handlers work on the stack, registers, frames and position of the evaluator passed
 * to them.
 */
#include "Db/Vm/Run/Evaluator.h"

#include "Db/Tables/Database.h"
#include "Db/View/ContextFrame.h"
#include "Db/Vm/Code/Opcode.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"

#include <memory>

namespace Db::Vm {

// Nothing is cleared: a slot is written before the underflow check lets a
// run read it, a register never stored reads as 0 through m_stored, and the
// base frame is set as a run begins.
Evaluator::Evaluator() : m_position(nullptr), m_end(nullptr), m_top(-1) {}

// Both pointers sit in unions, so nothing destroys them implicitly. They are dead afterwards,
// which is why only the destructor may call this.
void Evaluator::releaseHeld() noexcept
{
    std::destroy_at(&m_topHeld);
    std::destroy_at(&m_baseHeld);
}

void Evaluator::execute(const Word* begin, const Word* end)
{
    // Kept in locals, so each nested call on this evaluator restores its own caller's range. A
    // throw skips the restoring below.
    const Word* const savedPosition = m_position;
    const Word* const savedEnd = m_end;
    m_baseFrame = m_topFrame;
    m_baseHeld = m_topHeld;
    m_position = begin;
    m_end = end;
    while (m_position < m_end) {
        // The position moves on before the handler runs: extension() then finds the immediate
        // there, and jumpBy() counts from the word after the jump, so offset 0 simply continues.
        const Word word = *m_position++;
        handlerOf(word)(*this, word);
    }
    resetTopFrame();
    m_position = savedPosition;
    m_end = savedEnd;
}

void Evaluator::stackOverflow() { LANG_THROW("Db::Vm::Evaluator::push", Lang::Exception("Stack overflow")); }

// Also thrown by top() and topSlot(), so a mere read of an empty stack is reported under pop as
// well.
void Evaluator::stackUnderflow() { LANG_THROW("Db::Vm::Evaluator::pop", Lang::Exception("Stack underflow")); }

// Besides filling table cells, this is called directly by extension() and jumpBy() to reject a
// word whose handler has already started.
void Evaluator::invalid(Evaluator&, Word)
{
    LANG_THROW("Db::Vm::Evaluator::invalid", Lang::Exception("Invalid Instruction"));
}

// Registered for all four forms and leaves the position alone, so even in the 64-bit immediate
// form the following word runs as an instruction.
void Evaluator::nop(Evaluator&, Word) {}

bool Evaluator::hasBehaviour(Word word)
{
    const std::size_t cell = word.cell();
    // The bound is tested first because cell() can lie past the table.
    return cell < cellCount && handlers[cell] != &invalid;
}

constexpr std::array<Evaluator::Handler, cellCount> Evaluator::makeHandlers()
{
    std::array<Handler, cellCount> table{};
    // Value-initialised entries are null; filling them first means no lookup can yield a null
    // handler.
    for (Handler& handler : table)
        handler = &invalid;

    // The register form has no member here, so row leaves the loadRegister cells set for cast
    // untouched.
    struct Forms {
        Handler stack = &invalid; // form 0
        Handler imm = &invalid;   // form 2
        Handler imm64 = &invalid; // form 3
    };
    const auto set = [&table](Opcode opcode, std::uint8_t type, std::uint8_t form, Handler handler) {
        // Twelve cells per opcode, three types of four forms: opcode 2, type 1, form 3 lands in 24
        // + 4 + 3 = 31. This must agree with Word::cell().
        table[static_cast<std::size_t>(opcode) * 12 + type * 4 + form] = handler;
    };
    // One opcode's stack and immediate forms in the three types; a form not
    // given stays invalid.
    const auto row = [&set](Opcode opcode, Forms i, Forms u, Forms f) {
        const Forms types[3] = {i, u, f};
        for (std::uint8_t type = 0; type < 3; ++type) {
            set(opcode, type, formStack, types[type].stack);
            set(opcode, type, formImm, types[type].imm);
            set(opcode, type, formImm64, types[type].imm64);
        }
    };

    for (std::uint8_t type = 0; type < 3; ++type) {
        for (std::uint8_t form = 0; form < 4; ++form)
            set(Opcode::nop, type, form, &nop);
        set(Opcode::cast, type, formRegister, &loadRegister);
    }
    row(Opcode::cast, {iCast, iCastImm, iCastImm64}, {uCast, uCastImm, uCastImm64}, {fCast, fCastImm, fCastImm64});
    row(Opcode::negate, {iNeg, iNegImm, iNegImm64}, {iNeg, uNegImm, iNegImm64}, {fNeg, fNegImm, fNegImm64});
    row(Opcode::increment, {iInc}, {iInc}, {fInc});
    row(Opcode::decrement, {iDec}, {iDec}, {fDec});
    row(Opcode::add, {iAdd, iAddImm, iAddImm64}, {iAdd, uAddImm, iAddImm64}, {fAdd, fAddImm, fAddImm64});
    row(Opcode::subtract, {iSub, iSubImm, iSubImm64}, {iSub, uSubImm, iSubImm64}, {fSub, fSubImm, fSubImm64});
    row(Opcode::multiply, {iMul, iMulImm, iMulImm64}, {iMul, uMulImm, iMulImm64}, {fMul, fMulImm, fMulImm64});
    // Signedness changes the quotient, so u has its own handlers: all bits set divided by 2 is 0
    // as signed, but 2^63 - 1 as unsigned.
    row(Opcode::divide, {iDiv, iDivImm, iDivImm64}, {uDiv, uDivImm, uDivImm64}, {fDiv, fDivImm, fDivImm64});
    row(Opcode::remainder, {iMod, iModImm, iModImm64}, {uMod, uModImm, uModImm64}, {});
    const Forms complement{iComplement, iComplementImm, iComplementImm64};
    row(Opcode::complement, complement, complement, {});
    // Both integer types share these handlers, so the operand type cannot select a different right
    // shift.
    const Forms shiftRight{iShr, iShrImm, iShrImm64};
    row(Opcode::shiftRight, shiftRight, shiftRight, {});
    const Forms shiftLeft{iShl, iShlImm, iShlImm64};
    row(Opcode::shiftLeft, shiftLeft, shiftLeft, {});
    row(Opcode::bitAnd, {iAnd, iAndImm, iAndImm64}, {iAnd, uAndImm, iAndImm64}, {});
    row(Opcode::bitOr, {iOr, iOrImm, iOrImm64}, {iOr, uOrImm, iOrImm64}, {});
    row(Opcode::bitXor, {iXor, iXorImm, iXorImm64}, {iXor, uXorImm, iXorImm64}, {});
    const Forms logicalNot{notL, notLImm, notLImm64};
    row(Opcode::logicalNot, logicalNot, logicalNot, logicalNot);
    row(Opcode::equal, {iEq, iEqImm, iEqImm64}, {iEq, uEqImm, iEqImm64}, {fEq, fEqImm, fEqImm64});
    row(Opcode::notEqual, {iNe, iNeImm, iNeImm64}, {iNe, uNeImm, iNeImm64}, {fNe, fNeImm, fNeImm64});
    row(Opcode::less, {iLt, iLtImm, iLtImm64}, {uLt, uLtImm, uLtImm64}, {fLt, fLtImm, fLtImm64});
    row(Opcode::greater, {iGt, iGtImm, iGtImm64}, {uGt, uGtImm, uGtImm64}, {fGt, fGtImm, fGtImm64});
    row(Opcode::lessEqual, {iLe, iLeImm, iLeImm64}, {uLe, uLeImm, uLeImm64}, {fLe, fLeImm, fLeImm64});
    row(Opcode::greaterEqual, {iGe, iGeImm, iGeImm64}, {uGe, uGeImm, uGeImm64}, {fGe, fGeImm, fGeImm64});
    const Forms andL{iAndL, iAndLImm, iAndLImm64};
    row(Opcode::logicalAnd, andL, andL, {fAndL, fAndLImm, fAndLImm64});
    const Forms orL{iOrL, iOrLImm, iOrLImm64};
    row(Opcode::logicalOr, orL, orL, {fOrL, fOrLImm, fOrLImm64});
    const Forms jump{jmp, jmpImm};
    row(Opcode::jump, jump, jump, jump);
    // Only the signed stack form exists; a switch word of another type is invalid.
    row(Opcode::switchCase, {iSwitch}, {}, {});
    row(Opcode::getField, {iGetField}, {uGetField}, {fGetField});
    const Forms attribute{iGetAttribute};
    row(Opcode::getAttribute, attribute, attribute, attribute);
    const Forms global{iGetGlobal};
    row(Opcode::getGlobal, global, global, global);
    // The stack and immediate forms both run iCall, which gets the word itself; the 64-bit form
    // stays invalid.
    const Forms call{iCall, iCall};
    row(Opcode::call, call, call, call);
    const Forms move{mov};
    row(Opcode::mov, move, move, move);
    return table;
}

constexpr std::array<Evaluator::Handler, cellCount> Evaluator::handlers = makeHandlers();

constexpr std::array<Evaluator::Handler, Evaluator::dispatchSize> Evaluator::makeDispatch()
{
    std::array<Handler, dispatchSize> table{};
    for (std::size_t control = 0; control < 256; ++control)
        for (std::size_t opcode = 0; opcode < 32; ++opcode) {
            // Going through Word::instruction and cell() keeps the decoding of the control byte in
            // one place. Cells past the table become invalid here, so handlerOf has only the
            // opcode left to check.
            const std::size_t cell =
                Word::instruction(static_cast<std::uint8_t>(opcode), static_cast<std::uint8_t>(control)).cell();
            // Control 3 with opcode 5 goes to 3 * 32 + 5 = 101, the same index handlerOf computes.
            table[control * 32 + opcode] = cell < cellCount ? handlers[cell] : &invalid;
        }
    return table;
}

// Must stay below the definition of handlers, whose values makeDispatch reads at compile time.
constexpr std::array<Evaluator::Handler, Evaluator::dispatchSize> Evaluator::dispatch = makeDispatch();

} // namespace Db::Vm
