#include "platform/posix/LargeBlockReuse.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void ReuseLargeBlocks() {
    // Blocks up to 256 MiB come from the heap (the default maps anything above at most
    // 32 MiB on its own), and the heap keeps up to 512 MiB of free memory at its top.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

void ReturnPages(void* data, size_t bytes) {
    constexpr size_t kLeastBytes = size_t{1} << 20;
    if (!data || bytes < kLeastBytes) return;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return;
    const uintptr_t page = static_cast<uintptr_t>(pageSize);
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / page * page;
    if (end <= begin) return;
    // Private anonymous memory: the pages are dropped, and zero-filled when touched again.
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}
