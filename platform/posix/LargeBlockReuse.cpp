#include "platform/posix/LargeBlockReuse.h"

#include <malloc.h>

void ReuseLargeBlocks() {
    // Blocks up to 256 MiB come from the heap (the default maps anything above at most
    // 32 MiB on its own), and the heap keeps up to 512 MiB of free memory at its top.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}
