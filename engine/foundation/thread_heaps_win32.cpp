// The programs' operator new and delete on Windows: each thread allocates from one of a
// fixed set of private heaps, picked in turn when the thread first allocates. The comparison
// runs many threads that each allocate and free many small blocks; on one shared heap they
// queue for its lock (under Wine a run of aligned mode took twenty times as long on all cores
// as on one). A block remembers its heap, so any thread may free it. The heaps live as long
// as the process: threads come and go, their blocks may outlive them.

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace {

constexpr unsigned kHeaps = 64;

// Heap handles, made on first use; a made heap is never destroyed.
std::atomic<HANDLE> g_heaps[kHeaps];
std::atomic<unsigned> g_nextHeap{0};

// Keeps the block behind it as aligned as the heap's own blocks.
struct alignas(MEMORY_ALLOCATION_ALIGNMENT) BlockHeader {
    unsigned heap;
};

HANDLE Heap(unsigned index) {
    HANDLE heap = g_heaps[index].load(std::memory_order_acquire);
    if (heap != nullptr) return heap;
    HANDLE made = HeapCreate(0, 0, 0);
    if (made == nullptr) return GetProcessHeap();
    if (!g_heaps[index].compare_exchange_strong(heap, made, std::memory_order_acq_rel)) {
        HeapDestroy(made);  // another thread made it first: `heap` holds its handle
        return heap;
    }
    return made;
}

unsigned ThisThreadsHeap() {
    thread_local const unsigned index = g_nextHeap.fetch_add(1, std::memory_order_relaxed) % kHeaps;
    return index;
}

}  // namespace

void* operator new(std::size_t size) {
    if (size > SIZE_MAX - sizeof(BlockHeader)) throw std::bad_alloc();
    const unsigned index = ThisThreadsHeap();
    HANDLE heap = Heap(index);
    void* block = HeapAlloc(heap, 0, size + sizeof(BlockHeader));
    if (block == nullptr) throw std::bad_alloc();
    static_cast<BlockHeader*>(block)->heap = heap == GetProcessHeap() ? kHeaps : index;
    return static_cast<BlockHeader*>(block) + 1;
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void operator delete(void* pointer) noexcept {
    if (pointer == nullptr) return;
    BlockHeader* block = static_cast<BlockHeader*>(pointer) - 1;
    HeapFree(block->heap == kHeaps ? GetProcessHeap()
                                   : g_heaps[block->heap].load(std::memory_order_relaxed),
             0, block);
}

void operator delete[](void* pointer) noexcept {
    operator delete(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    operator delete(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    operator delete(pointer);
}
