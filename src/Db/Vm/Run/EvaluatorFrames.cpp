/*
 * Carries out the words that read members, attributes and globals of context frames, and keeps
 * track of the top frame those reads start from. A word either moves the top frame, to a parent, a
 * member or a global, and pushes nothing, or it pushes one 64-bit slot and leaves the top frame
 * back at the base frame. A longer path is thus a run of moving words closed by one read, with any
 * index already on the stack. Member reads try to load the value from where it lies first and go
 * through frames when that fails.
 */
#include "Db/Schema/Field.h"
#include "Db/Schema/Global.h"
#include "Db/Schema/Type.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/GlobalTable.h"
#include "Db/View/ContextFrame.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Code/WordFlags.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Lang/Exception.h"
#include "Lang/OutOfRangeException.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "Variant/Atom.h"
#include "Xtl/Format.h"
#include "Xtl/VarcharCast.h"

#include <bit>
#include <cstdint>

namespace Db::Vm {

namespace {

// Kinds a value read may push.
constexpr std::int32_t lastValueKind = 17;

// Gives null for a null frame and for a frame without a type. The result is a raw pointer, so
// iGetGlobal puts it into a counted one before use.
Database* databaseOf(const ContextFrame* frame)
{
    if (frame == nullptr)
        return nullptr;
    const Rc::Pointer<Type> type = frame->getType();
    return type ? type->getDatabase() : nullptr;
}

// The value of frame, refused when it is Empty or of no value kind.
Lang::Atom operandValue(const char* handler, const Rc::Pointer<ContextFrame>& frame)
{
    Lang::Atom value = frame->getValue();
    // Kinds 0 to 17 pass; -1 and 18 are both refused, with the frame's path in the message.
    const std::int32_t kind = value.kind();
    if (kind < 0 || kind > lastValueKind)
        LANG_THROW(handler, Lang::Exception(Xtl::format("Invalid operand %s", frame->getPath().c_str())));
    return value;
}

} // namespace

inline ContextFrame& Evaluator::topFrame() const
{
    if (m_topFrame == nullptr) [[unlikely]] {
        // The same refusal as a counted pointer's.
        const Rc::Pointer<ContextFrame> none;
        return *none.operator->();
    }
    return *m_topFrame;
}

// The counted pointer keeps a frame alive that may have no other holder, and the raw one serves
// the fast reads; the two must change together.
void Evaluator::setTopFrame(const Rc::Pointer<ContextFrame>& frame)
{
    m_topHeld = frame;
    m_topFrame = frame.get();
}

void Evaluator::resetTopFrame()
{
    // The raw pointer moves first, so it does not point at a frame the next line may release.
    m_topFrame = m_baseFrame;
    m_topHeld = m_baseHeld;
}

bool Evaluator::isPlainRead(Word w)
{
    // Either flag, or the parent id, rules a word out for readPlainDouble.
    return (w.operand16() & (indexedFlag | navigateFlag)) == 0 && w.operand32() != parentId;
}

// Returns the frame to read, or null when the word moved the top frame and there is nothing to
// push. A missing member throws, so null does not stand for failure.
Rc::Pointer<ContextFrame> Evaluator::getField(Evaluator& e, Word w)
{
    const std::uint32_t id = w.operand32();
    const std::uint16_t flags = w.operand16();
    ContextFrame& top = e.topFrame();
    if (id == parentId) {
        const Rc::Pointer<ContextFrame> parent = top.getParent();
        if (!parent)
            LANG_THROW("Db::Vm::Evaluator::getField", Lang::Exception("No parent context available"));
        // This may release the frame that top refers to, so top must not be used afterwards.
        e.setTopFrame(parent);
        return nullptr;
    }
    const std::int32_t memberId = static_cast<std::int32_t>(id);
    Rc::Pointer<ContextFrame> sub = top.getFieldById(memberId);
    if (!sub) {
        // Tells an id the type does not have from a member that exists but has no frame here.
        const Rc::Pointer<Field> member = top.getFieldPointer()->getSubField(memberId);
        const Lang::String path = top.getPath();
        if (!member)
            LANG_THROW("Db::Vm::Evaluator::getField",
                       Lang::Exception(Xtl::format("Attempting to access non-member field {id:%d} in %s", memberId,
                                                   path.c_str())));
        LANG_THROW("Db::Vm::Evaluator::getField",
                   Lang::Exception(Xtl::format("Field %s not available in %s",
                                               Xtl::string_cast<Lang::String>(member->getName()).c_str(),
                                               path.c_str())));
    }
    // The index was computed before the object words navigated.
    if (flags & indexedFlag) {
        // The low 32 bits count, unsigned: an index of -1 asks for element 4294967295.
        const std::uint32_t index = static_cast<std::uint32_t>(e.pop());
        Rc::Pointer<ContextFrame> element = sub->getFieldAt(index, true);
        if (!element)
            LANG_THROW("Db::Vm::Evaluator::getField", Lang::OutOfRangeException(sub->getPath() + "[ pos ]", index));
        sub = element;
    }
    // Tested after the index, so a word with both flags moves to the element and not to the array.
    if (flags & navigateFlag) {
        e.setTopFrame(sub);
        return nullptr;
    }
    return sub;
}

// On true the value is pushed and the whole chain of words is done; on false the caller starts
// over with getField.
bool Evaluator::readKeptField(Evaluator& e, Word w)
{
    // Most reads are of members whose place the layout fixes: read their
    // bits where they lie, without frames for them.
    if (e.m_topFrame == nullptr || w.operand32() == parentId)
        return false;
    Program::ReadChain chain;
    if (!Program::readChainOf(w, e.m_position, e.m_end, chain))
        return false;
    const ContextFrame::ReadPath& path = chain.path;
    // The index was pushed before the object words navigated.
    if (path.indexed && e.m_top < 0)
        return false;
    // The index is looked at but not popped, because getField pops it itself if this read fails.
    const std::uint32_t index = path.indexed ? static_cast<std::uint32_t>(e.m_stack[e.m_top]) : 0;
    std::uint64_t slot = 0;
    // The chain's last word does the reading, so its operand type decides the slot's form, not
    // that of w.
    if (!e.m_topFrame->readKept(path, index, chain.last.operandType(), slot))
        return false;
    if (path.indexed)
        --e.m_top;
    e.push(slot);
    // Skips the chain's remaining words, which would otherwise run again.
    e.m_position = chain.after;
    if (e.m_topFrame != e.m_baseFrame)
        e.resetTopFrame();
    return true;
}

void Evaluator::iGetField(Evaluator& e, Word w)
{
    if (readKeptField(e, w))
        return;
    const Rc::Pointer<ContextFrame> sub = getField(e, w);
    // The top frame has moved and must stay there for the next word, so no reset here.
    if (!sub)
        return;
    e.push(static_cast<std::uint64_t>(operandValue("Db::Vm::Evaluator::iGetField", sub).getInt64()));
    e.resetTopFrame();
}

void Evaluator::uGetField(Evaluator& e, Word w)
{
    if (readKeptField(e, w))
        return;
    const Rc::Pointer<ContextFrame> sub = getField(e, w);
    if (!sub)
        return;
    e.push(operandValue("Db::Vm::Evaluator::uGetField", sub).getUint64());
    e.resetTopFrame();
}

void Evaluator::fGetField(Evaluator& e, Word w)
{
    // Doubles, the most read, skip the tagged value; most reads start and
    // end at the base frame.
    double value;
    // The value is set only when readPlainDouble succeeds; otherwise the word takes the longer way
    // below.
    if (isPlainRead(w) && e.m_topFrame != nullptr &&
        e.m_topFrame->readPlainDouble(static_cast<std::int32_t>(w.operand32()), value)) {
        if (e.m_topFrame != e.m_baseFrame)
            e.resetTopFrame();
        e.push(std::bit_cast<std::uint64_t>(value));
        return;
    }
    fGetFieldFramed(e, w);
}

void Evaluator::fGetFieldFramed(Evaluator& e, Word w)
{
    if (readKeptField(e, w))
        return;
    const Rc::Pointer<ContextFrame> sub = getField(e, w);
    if (!sub)
        return;
    e.push(std::bit_cast<std::uint64_t>(operandValue("Db::Vm::Evaluator::fGetField", sub).getDouble()));
    e.resetTopFrame();
}

// Reads a quantity of the top frame itself, so earlier words must have moved there.
void Evaluator::iGetAttribute(Evaluator& e, Word w)
{
    std::uint32_t value = 0;
    switch (w.operand32()) {
    case 0:
        value = e.topFrame().getLength();
        break;
    case 1:
        value = e.topFrame().getOffset();
        break;
    case 2:
        value = e.topFrame().getCountAttribute();
        break;
    case 3:
        value = e.topFrame().getIndexAttribute();
        break;
    default:
        LANG_THROW("Db::Vm::Evaluator::iGetAttribute", Lang::Exception("Invalid attribute id"));
    }
    // Zero-extended whatever the type: an undetermined quantity reads 0xFFFFFFFF.
    e.push(value);
    e.resetTopFrame();
}

void Evaluator::iGetGlobal(Evaluator& e, Word w)
{
    // Taken from the evaluation's own frame, not the top frame, which may have moved.
    const Rc::Pointer<Database> database(databaseOf(e.m_frame));
    const Rc::Pointer<Global> global =
        database->getGlobalTable()->getGlobal(static_cast<std::int32_t>(w.operand32()));
    const Rc::Pointer<Field> field = Field::create(global->getRow().name, global->getType());
    // A global without a type has no field to view its value through; the
    // counted pointer refuses it before any view is built.
    static_cast<void>(*field);
    // Pushes nothing: the words that follow read from this new frame, which the evaluator now
    // holds.
    e.setTopFrame(Rc::Heap<ContextFrame>::create(field, global->getValue(), Rc::Pointer<ContextFrame>(e.m_topFrame)));
}

} // namespace Db::Vm
