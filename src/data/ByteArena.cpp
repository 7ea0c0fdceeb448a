/*
 * Hands out aligned room from blocks got with malloc and keeps each block until the arena is
 * destroyed. The destructor gives the blocks of exactly BlockSize to a process-wide pool, and the
 * next arena's NewBlock takes from that pool before it calls malloc. The pool holds only what the
 * last destroyed arena left, because each Replace frees the blocks it held before.
 */
#include "data/ByteArena.h"

#include "platform/LargePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

/// Blocks of BlockSize that the last destroyed arena left, waiting for the next arena.
class KeptPool {
public:
    ~KeptPool() { Replace({}); }

    char* Take() {
        const std::lock_guard<std::mutex> guard(Lock);
        if (Kept.empty()) {
            return nullptr;
        }
        char* block = Kept.back();
        Kept.pop_back();
        return block;
    }

    // The old blocks are swapped out under the lock and freed after it, so a concurrent Take never
    // waits while they are freed.
    void Replace(std::vector<char*> ABlocks) {
        std::vector<char*> old;
        {
            const std::lock_guard<std::mutex> guard(Lock);
            old.swap(Kept);
            Kept = std::move(ABlocks);
        }
        for (char* block : old) {
            std::free(block);
        }
    }

    int Count() {
        const std::lock_guard<std::mutex> guard(Lock);
        return int(Kept.size());
    }

private:
    std::mutex Lock;
    std::vector<char*> Kept;
};

KeptPool& Pool() {
    static KeptPool pool;
    return pool;
}

} // namespace

int ByteArena::KeptBlocks() {
    return Pool().Count();
}

ByteArena::~ByteArena() {
    std::vector<char*> reusable;
    for (const Block& block : Blocks) {
        if (block.Size == BlockSize) {
            reusable.push_back(block.Data);
        } else {
            std::free(block.Data);
        }
    }
    if (!reusable.empty()) {
        Pool().Replace(std::move(reusable));
    }
}

void* ByteArena::Allocate(std::size_t ASize, std::size_t AAlign) {
    const qsizetype size = qsizetype(std::max<std::size_t>(ASize, 1));
    // A mask, not a division: a row store asks for room once a row.
    const std::uintptr_t mask = AAlign - 1;
    // Bytes up to the next multiple of AAlign, which must be a power of two: with Next at 0x1003
    // and AAlign 8, (0 - 0x1003) & 7 gives 5, so the room starts at 0x1008.
    qsizetype skip = qsizetype((0 - reinterpret_cast<std::uintptr_t>(Next)) & mask);
    if (!Next || skip + size > Left) {
        // Asking for AAlign more than size leaves room after the new block's own alignment skip;
        // what is left in the old block is abandoned.
        NewBlock(size + qsizetype(AAlign));
        skip = qsizetype((0 - reinterpret_cast<std::uintptr_t>(Next)) & mask);
    }
    char* room = Next + skip;
    Next = room + size;
    Left -= skip + size;
    return room;
}

void ByteArena::NewBlock(qsizetype AAtLeast) {
    // Reserving before malloc means a failing push_back cannot lose a block just allocated.
    Blocks.reserve(Blocks.size() + 1);
    const qsizetype size = std::max(Blocks.empty() ? FirstBlockSize : BlockSize, AAtLeast);
    char* data = size == BlockSize ? Pool().Take() : nullptr;
    if (!data) {
        data = static_cast<char*>(std::malloc(std::size_t(size)));
        if (!data) {
            throw std::bad_alloc();
        }
        if (size >= BlockSize) {
            LargePages::Advise(data, std::size_t(size));
        }
    }
    Blocks.push_back({data, size});
    Next = data;
    Left = size;
}
