#pragma once

// Word sets made of pieces, for holding the checked run to the run word by
// word where stored words may take it (the differential test and the
// byte-code harness's mutator): constants of every form, register stores
// and loads, bursts of pushes that bring some path to 58-65 values and the
// operations that drain them, shifts by counts either side of the width,
// double operations in every form the checked run fuses them in, over
// operands that are NaNs of distinct payloads, infinities, -0.0 and
// denormals as well, jumps of every kind over pieces, switches with and without a default
// (case values in order or not, selectors that match or miss, cases that
// jump outside the words), calls, and reads of the members of the record
// below (placed, unplaced, absent), with and without a view. Each set opens
// with an output type tag.
//
// The record the reads name: { lead Uint8 (id 1); x Float64 (2);
// y Float64 (3); n Int32 (4); p P (5); v Int8[3] (6); w Float64[2] (7);
// f Float32 (8); s Int8 : 5 (10); h Uint16 : 12 (11) } with P { x Float64 (1);
// k Int16 (2); e Uint8[2] (3); q Q (4) } and Q { y Uint32 (1) }; id 9 is no
// member.

#include "Db/Vm/Code/Code.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace Testing {

class WordPieces {
public:
    explicit WordPieces(std::uint32_t seed) : m_random(seed) {}

    // One word set of up to about a hundred pieces, of at most most words:
    // a piece that would pass them is left out.
    Code next(std::size_t most = std::numeric_limits<std::size_t>::max())
    {
        m_depth = 0;
        Code words = word(0, static_cast<std::uint8_t>(below(3)));
        for (int k = 1 + below(24); k > 0; --k)
            add(words, 3, most);
        return words;
    }

    // A few pieces, for the harness to put into words it mutates; of at most
    // most words, as next's.
    Code fragment(std::size_t most = std::numeric_limits<std::size_t>::max())
    {
        m_depth = below(66);
        Code words;
        for (int k = 1 + below(4); k > 0; --k)
            add(words, 2, most);
        return words;
    }

private:
    // A piece added to words, unless it would take them past most words.
    void add(Code& words, int nesting, std::size_t most)
    {
        const int before = m_depth;
        const Code one = piece(nesting);
        if (one.size() > most - std::min(most, words.size()))
            m_depth = before;
        else
            words += one;
    }

    int below(int n) { return static_cast<int>(m_random() % static_cast<std::uint32_t>(n)); }
    bool oneIn(int n) { return below(n) == 0; }

    // A piece, with nested pieces up to nesting levels deep.
    Code piece(int nesting)
    {
        const int choice = below(nesting > 0 ? 17 : 12);
        if (choice >= 15 || (nesting == 0 && choice >= 10))
            return fused();
        switch (choice) {
        case 0:
        case 1:
            return constant();
        case 9:
            return shift();
        case 2:
            return store();
        case 3:
            return load();
        case 4:
            return burst();
        case 5:
            return drain();
        case 6:
            return call();
        case 7:
            return read();
        case 8:
            return operation();
        case 10:
        case 11:
            return jumpOver(nesting - 1);
        case 12:
        case 13:
            return acrossPaths();
        default:
            return switchOver(nesting - 1);
        }
    }

    Code pieces(int nesting)
    {
        const int before = m_depth;
        Code code;
        for (int k = below(4); k > 0; --k)
            code += piece(nesting);
        // The other path goes on at the depth it had.
        if (oneIn(2))
            m_depth = before;
        return code;
    }

    // 32-bit immediates: small numbers, the ends of the ranges, and as
    // single-precision numbers NaNs of distinct payloads (quiet and
    // signalling), infinities, -0.0 and denormals.
    std::uint32_t value()
    {
        static constexpr std::uint32_t values[] = {0,          1,          2,          5,          7,
                                                   0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x40200000, 0x7FC00001,
                                                   0xFFC00002, 0x7FA00003, 0x7F800000, 0xFF800000, 0x00000001,
                                                   0x807FFFFF};
        return oneIn(4) ? static_cast<std::uint32_t>(m_random()) : values[below(static_cast<int>(std::size(values)))];
    }
    // 64-bit values, and doubles of the same kinds.
    std::uint64_t wide() { return oneIn(3) ? special() : (std::uint64_t{value()} << (oneIn(2) ? 32 : 0)) | value(); }
    std::uint64_t special()
    {
        static constexpr std::uint64_t doubles[] = {
            0x7FF8000000000001, 0xFFF8000000000002, 0x7FF0000000000003, 0x7FF80000DEADBEEF, 0x7FF0000000000000,
            0xFFF0000000000000, 0x8000000000000000, 0x0000000000000000, 0x0000000000000001, 0x800FFFFFFFFFFFFF,
            0x3FF0000000000000, 0x4004000000000000};
        return doubles[below(static_cast<int>(std::size(doubles)))];
    }

    // Constants of every form: 32- and 64-bit immediates of each type cast
    // to each type, an i constant cast to double as compiled, one cast
    // after it to the same bits (i to u, as compiled, and each type to its
    // own), the unary operations' immediates, and now and then a cast to no
    // type.
    Code constant()
    {
        ++m_depth;
        const std::uint8_t type = static_cast<std::uint8_t>(below(3));
        const std::uint16_t target = oneIn(40) ? 3 : static_cast<std::uint16_t>(below(3));
        switch (below(6)) {
        case 0:
            return word(1, static_cast<std::uint8_t>(0x10 + type), target, value());
        case 1:
            return word(1, static_cast<std::uint8_t>(0x30 + type), target) + extension(wide());
        case 2:
            return word(1, 0x10, 0, value()) + word(1, 0x00, 2);
        case 4: {
            // i and u share their bits; f keeps its own.
            const std::uint16_t as = type == 2 ? 2 : static_cast<std::uint16_t>(below(2));
            const Code push = oneIn(2) ? word(1, static_cast<std::uint8_t>(0x10 + type), type, value())
                                       : word(1, static_cast<std::uint8_t>(0x30 + type), type) + extension(wide());
            return push + word(1, type, as);
        }
        case 3: {
            static constexpr std::uint8_t unary[] = {2, 10, 16};
            const std::uint8_t opcode = unary[below(3)];
            const std::uint8_t control = static_cast<std::uint8_t>((oneIn(2) ? 0x10 : 0x30) + (opcode == 10 ? below(2) : type));
            return (control & 0x20) != 0 ? word(opcode, control) + extension(wide()) : word(opcode, control, 0, value());
        }
        default:
            return word(1, static_cast<std::uint8_t>(0x10 + type), type, value());
        }
    }

    std::uint8_t registerNumber() { return oneIn(30) ? 32 : static_cast<std::uint8_t>(below(4) == 0 ? 31 : below(3)); }

    Code store()
    {
        --m_depth;
        return word(31, static_cast<std::uint8_t>(below(3)), 0, registerNumber());
    }

    Code load()
    {
        ++m_depth;
        const std::uint8_t type = static_cast<std::uint8_t>(below(3));
        return word(1, static_cast<std::uint8_t>(0x20 + type), type, std::uint32_t{registerNumber()} << 24);
    }

    // Pushes that bring this path to 58-65 values.
    Code burst()
    {
        const int target = 58 + below(8);
        Code code;
        while (m_depth < target)
            code += constant();
        return code;
    }

    // Operations that take more than they give, down to a few values.
    Code drain()
    {
        Code code;
        const int target = below(4);
        while (m_depth > target && code.size() < 80)
            code += (oneIn(3) ? store() : operation());
        return code;
    }

    // A binary operation of any opcode, type and form, or a unary one on
    // the stack.
    Code operation()
    {
        const std::uint8_t type = static_cast<std::uint8_t>(below(3));
        if (oneIn(5)) {
            static constexpr std::uint8_t unary[] = {1, 2, 3, 4, 10, 16};
            const std::uint8_t opcode = unary[below(6)];
            return word(opcode, type, opcode == 1 ? static_cast<std::uint16_t>(below(3)) : 0);
        }
        const std::uint8_t opcode = static_cast<std::uint8_t>(5 + below(20));
        switch (below(3)) {
        case 0:
            --m_depth;
            return word(opcode, type);
        case 1:
            return word(opcode, static_cast<std::uint8_t>(0x10 + type), 0, value());
        default:
            return word(opcode, static_cast<std::uint8_t>(0x30 + type)) + extension(wide());
        }
    }

    // A shift left or right of i or u (of f now and then, which has no
    // behaviour) by a count either side of the width, negative, or with
    // bits above the low 32: of the stack's top or of a value of its own,
    // the count pushed as compiled (with the cast to u that keeps its
    // bits) or as a 64-bit constant, or in the word's immediate forms.
    Code shift()
    {
        static constexpr std::uint64_t counts[] = {0,  1,   4,          31,         32,
                                                   63, 64,  65,         200,        0xFFFFFFFF,
                                                   0xFFFFFFFFFFFFFFC0,  0x100000003, 0x8000000000000000};
        const std::uint64_t count = oneIn(6) ? wide() : counts[below(static_cast<int>(std::size(counts)))];
        const std::uint8_t type = oneIn(12) ? 2 : static_cast<std::uint8_t>(below(2));
        const std::uint8_t opcode = oneIn(2) ? 11 : 12;
        Code code;
        if (oneIn(3)) {
            code = word(1, 0x30, 0) + extension(wide());
            ++m_depth;
        }
        switch (below(4)) {
        case 0:
            return code + word(1, 0x10, 0, static_cast<std::uint32_t>(count)) + word(1, 0x00, 1) + word(opcode, type);
        case 1:
            return code + word(1, 0x30, 0) + extension(count) + word(opcode, type);
        case 2:
            return code + word(opcode, static_cast<std::uint8_t>(0x10 + type), 0, static_cast<std::uint32_t>(count));
        default:
            return code + word(opcode, static_cast<std::uint8_t>(0x30 + type)) + extension(count);
        }
    }

    // The built-in functions, an unknown one now and then.
    Code call()
    {
        const std::uint32_t id = oneIn(20) ? 40 : static_cast<std::uint32_t>(below(12));
        m_depth -= id == 1 || id == 3 || id == 4 ? 1 : 0;
        return word(30, oneIn(2) ? 0x12 : 0x02, 0, id);
    }

    // Reads: x and y as plain doubles, in other types, n, no member, the
    // parent, an index read; members of p at one and two levels; elements
    // of v and w and of p.e by a constant index, in range or not, and by the
    // index on the stack; reads that navigate and then stop short.
    Code read()
    {
        static constexpr std::uint32_t ids[] = {2, 2, 3, 3, 4, 1, 9, 5, 6, 7, 8, 8, 10, 11};
        const std::uint32_t id = ids[below(14)];
        const std::uint8_t type = static_cast<std::uint8_t>(below(3));
        ++m_depth;
        switch (below(14)) {
        case 0:
            return word(27, type, 0, id);
        case 1:
            --m_depth;
            return word(27, 0x02, 0, 0x80000000);
        case 2:
            --m_depth;
            return word(1, 0x10, 0, value()) + word(27, 0x02, 2, id);
        case 3:
        case 4:
            return member(type);
        case 5:
        case 6:
            return element(type);
        default:
            return word(27, 0x02, 0, id);
        }
    }

    // A member of p (5): x (1), k (2), e (3), q (4) and, in q, y (1), or
    // none (9), as the compiler reads it (a navigating read, then object
    // reads), now and then cut short, navigating from no structure or with
    // an index where none is taken.
    Code member(std::uint8_t type)
    {
        static constexpr std::uint32_t inP[] = {1, 2, 3, 4, 9};
        const std::uint32_t holder = oneIn(6) ? 2 : 5;
        Code code = word(27, 0x00, oneIn(12) ? 6 : 4, holder);
        const std::uint32_t id = inP[below(5)];
        if (id == 4 && !oneIn(4)) {
            code += word(27, 0x00, 5, 4);
            if (oneIn(8)) {
                --m_depth; // the value is never read
                return code;
            }
            return code + word(27, type, 1, oneIn(5) ? 9 : 1);
        }
        if (id == 3 && !oneIn(3)) {
            // An element of p.e by the index pushed before the navigation.
            return word(1, 0x10, 0, static_cast<std::uint32_t>(below(4))) + code + word(27, type, 3, 3);
        }
        return code + word(27, type, oneIn(10) ? 3 : 1, id);
    }

    // An element of v (6, Int8[3]), w (7, Float64[2]) or x (2, no array).
    Code element(std::uint8_t type)
    {
        static constexpr std::uint32_t arrays[] = {6, 7, 7, 2};
        const std::uint32_t id = arrays[below(4)];
        if (oneIn(3)) {
            // By the index on the stack: n, or what lies there.
            if (oneIn(2))
                return word(27, 0x00, 0, 4) + word(27, type, 2, id);
            return word(27, type, 2, id);
        }
        static constexpr std::uint32_t indexes[] = {0, 1, 2, 3, 0xFFFFFFFF};
        const std::uint32_t index = oneIn(6) ? value() : indexes[below(5)];
        return word(1, 0x10, 0, index) + word(27, type, 2, id);
    }

    // A double operand as the fused steps take one: a read of x or y, a
    // constant (a special double now and then), or a register stored
    // before (stores is where the store goes).
    Code realOperand(Code& stores)
    {
        ++m_depth;
        switch (below(5)) {
        case 0:
            return word(1, 0x32, 2) + extension(oneIn(4) ? wide() : special());
        case 1: {
            const std::uint8_t number = static_cast<std::uint8_t>(below(3));
            stores += (oneIn(2) ? word(27, 0x02, 0, oneIn(2) ? 2 : 3) : word(1, 0x32, 2) + extension(special())) +
                     word(31, 0x02, 0, number);
            return word(1, 0x22, 2, std::uint32_t{number} << 24);
        }
        default:
            return word(27, 0x02, 0, oneIn(2) ? 2 : 3);
        }
    }

    // A double operation, min or max in every position the checked run
    // fuses: both operands pushed (stack, K, R, M and MM forms, as the
    // operands come), the right one in the word (K, MK), and a comparison
    // with the branch that takes it (MMT, MMF) over a constant.
    Code fused()
    {
        static constexpr std::uint8_t opcodes[] = {5, 6, 7, 8, 17, 18, 19, 20, 21, 22, 30, 30};
        const int which = below(static_cast<int>(std::size(opcodes)));
        const std::uint8_t opcode = opcodes[which];
        Code stores;
        const Code left = realOperand(stores);
        const bool comparison = opcode >= 17;
        if (opcode != 30 && oneIn(3)) {
            // The right operand in the word.
            const Code operation = oneIn(2) ? word(opcode, 0x12, 0, value()) : word(opcode, 0x32) + extension(wide());
            return stores + left + operation;
        }
        const Code right = realOperand(stores);
        --m_depth;
        const Code operation = opcode == 30 ? word(30, 0x02, 0, which == 10 ? 3 : 4) : word(opcode, 0x02);
        if (!comparison || oneIn(2))
            return stores + left + right + operation;
        --m_depth;
        const int before = m_depth;
        const Code over = constant();
        m_depth = before;
        const Code branch = word(25, 0x00, static_cast<std::uint16_t>(over.size()), static_cast<std::uint32_t>(below(2)));
        return stores + left + right + operation + branch + over;
    }

    // A register stored (a constant or a read), a jump of any kind over a
    // burst, so that one path reaches what follows with a full stack or
    // nearly, and the register loaded.
    Code acrossPaths()
    {
        const std::uint8_t number = registerNumber();
        const std::uint8_t type = static_cast<std::uint8_t>(below(3));
        Code code = oneIn(2) ? constant() : read();
        code += word(31, type, 0, number);
        --m_depth;
        const int before = m_depth;
        const Code over = burst();
        const std::uint32_t flags = static_cast<std::uint32_t>(below(4));
        code += word(1, 0x10, 0, static_cast<std::uint32_t>(below(2))) +
               word(25, 0x00, static_cast<std::uint16_t>(over.size()), flags) + over;
        m_depth = oneIn(2) ? before : m_depth;
        ++m_depth;
        return code + word(1, static_cast<std::uint8_t>(0x20 + type), type, std::uint32_t{number} << 24);
    }

    // A jump of any kind over pieces: conditional on a constant or on what
    // lies on the stack, popping or keeping, jumping when zero or not; or
    // unconditional; now and then one word too far.
    Code jumpOver(int nesting)
    {
        Code code;
        if (oneIn(2)) {
            code = word(1, 0x10, 0, below(2) == 0 ? 0 : 1);
            ++m_depth;
        }
        const bool conditional = !oneIn(4);
        const std::uint32_t flags = static_cast<std::uint32_t>(below(4));
        if (conditional && (flags & 2) == 0)
            --m_depth;
        const Code over = pieces(nesting);
        const std::uint16_t offset = static_cast<std::uint16_t>(over.size() + (oneIn(30) ? 1 : 0));
        return code + (conditional ? word(25, 0x00, offset, flags) : word(25, 0x10, offset)) + over;
    }

    // A switch as the compiler lays it out, with n cases and a default or
    // none: on a selector that some case holds or none does, on a read, or
    // on what lies on the stack (on some paths nothing); with case values
    // ascending as unsigned numbers, now and then out of order or twice,
    // and now and then a case that jumps outside the words.
    Code switchOver(int nesting)
    {
        const int count = oneIn(6) ? 5 + below(20) : below(4);
        std::vector<std::uint64_t> values;
        std::uint64_t next = oneIn(3) ? 0 : static_cast<std::uint64_t>(below(3));
        for (int k = 0; k < count; ++k) {
            values.push_back(next);
            next += oneIn(5) ? std::uint64_t{1} << (31 + below(33)) : static_cast<std::uint64_t>(1 + below(3));
        }
        if (count > 1 && oneIn(4))
            std::swap(values[static_cast<std::size_t>(below(count))], values[static_cast<std::size_t>(below(count))]);
        if (count > 1 && oneIn(6))
            values[static_cast<std::size_t>(below(count - 1)) + 1] = values[0];
        Code code;
        switch (below(5)) {
        case 0:
        case 1: {
            const std::uint64_t selector =
                count > 0 && !oneIn(4) ? values[static_cast<std::size_t>(below(count))] : oneIn(2) ? next : wide();
            code = word(1, 0x30, 0) + extension(selector);
            break;
        }
        case 2:
            code = word(1, 0x10, 0, static_cast<std::uint32_t>(below(4)));
            break;
        case 3:
            code = word(27, 0x00, 0, 4);
            break;
        default:
            // Whatever the paths before left.
            --m_depth;
            break;
        }
        const bool withDefault = !oneIn(3);
        code += word(26, 0x00, static_cast<std::uint16_t>(count));
        const int entry = m_depth;
        std::vector<Code> bodies;
        for (int k = 0; k < count; ++k) {
            m_depth = entry;
            bodies.push_back((count > 4 ? Code{} : pieces(nesting)) + constant());
        }
        m_depth = entry;
        Code tail = withDefault ? pieces(nesting) + constant() : Code{};
        // Before each body a jump to the end, which the code before it
        // (the default's, the body before) runs into.
        std::vector<Code> ends;
        std::size_t after = 0;
        for (int k = count - 1; k >= 0; --k) {
            after += bodies[static_cast<std::size_t>(k)].size();
            ends.insert(ends.begin(), word(25, 0x10, static_cast<std::uint16_t>(after)));
            ++after;
        }
        Code block = tail;
        std::vector<std::size_t> starts;
        for (int k = 0; k < count; ++k) {
            block += ends[static_cast<std::size_t>(k)];
            starts.push_back(block.size());
            block += bodies[static_cast<std::size_t>(k)];
        }
        for (int k = 0; k < count; ++k)
            code += extension(values[static_cast<std::size_t>(k)]);
        // A case past the end of the words or backwards now and then.
        const int outside = count > 0 && oneIn(12) ? below(count) : -1;
        for (int k = 0; k < count; ++k) {
            const std::size_t offset = starts[static_cast<std::size_t>(k)] + static_cast<std::size_t>(count - k - 1);
            code += word(25, 0x10,
                               k != outside ? static_cast<std::uint16_t>(offset)
                               : oneIn(2)   ? std::uint16_t{0xFFFF}
                                            : std::uint16_t{0x7FFF});
        }
        return code + block;
    }

    std::mt19937 m_random; // the pieces' choices
    int m_depth = 0;       // the values on the path the pieces follow, roughly
};

} // namespace Testing
