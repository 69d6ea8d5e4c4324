#pragma once

// Blocks of memory of one size, kept per thread for the next object of that
// size: a class whose objects are made and dropped by the thousand (the
// record view's frames and element fields) takes its storage here instead
// of from the heap each time. Its operator new and delete call allocate and
// release; a block released on another thread than it came from joins that
// thread's blocks. Blocks of another size than the first one asked for on a
// thread, and blocks past capacity, go to and from the heap.

#include <cstddef>
#include <new>

namespace Mem {

// Under the address sanitizer every block goes to and from the heap, so that
// a use after release is still found.
#if defined(__SANITIZE_ADDRESS__)
#define MEM_BLOCK_CACHE_KEEPS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEM_BLOCK_CACHE_KEEPS 0
#endif
#endif
#ifndef MEM_BLOCK_CACHE_KEEPS
#define MEM_BLOCK_CACHE_KEEPS 1
#endif

template <class Tag, std::size_t capacity = 64>
class BlockCache {
public:
    BlockCache() = delete;

    // Whether blocks are kept at all in this build.
    static constexpr bool keeps = MEM_BLOCK_CACHE_KEEPS != 0;

    // size bytes for an object, aligned as operator new aligns. Throws
    // std::bad_alloc as operator new does.
    static void* allocate(std::size_t size)
    {
        if constexpr (!keeps)
            return ::operator new(size);
        Blocks* blocks = Blocks::mine();
        if (blocks != nullptr && size == blocks->size && blocks->count != 0)
            return blocks->free[--blocks->count];
        return ::operator new(size);
    }

    // Gives back a block of allocate(size).
    static void release(void* block, std::size_t size) noexcept
    {
        if constexpr (!keeps) {
            ::operator delete(block);
            return;
        }
        Blocks* blocks = Blocks::mine();
        if (blocks != nullptr && blocks->count < capacity) {
            if (blocks->size == 0)
                blocks->size = size;
            if (size == blocks->size) {
                blocks->free[blocks->count++] = block;
                return;
            }
        }
        ::operator delete(block);
    }

private:
    // A thread's blocks, given back to the heap when the thread ends; after
    // that the thread's objects go to and from the heap.
    struct Blocks {
        std::size_t size = 0;     // the size of the blocks kept; 0 before the first
        std::size_t count = 0;    // blocks kept
        void* free[capacity];     // the blocks kept

        ~Blocks()
        {
            while (count != 0)
                ::operator delete(free[--count]);
            ended() = true;
        }

        // This thread's blocks; null once they are gone.
        static Blocks* mine() noexcept
        {
            if (ended())
                return nullptr;
            thread_local Blocks blocks;
            return &blocks;
        }

        // Set once the thread's blocks are gone; trivially destroyed, so
        // that it can be read to the thread's very end.
        static bool& ended() noexcept
        {
            thread_local bool gone = false;
            return gone;
        }
    };
};

} // namespace Mem
