// Pages of a large block given back to the system: the whole pages inside it read as
// zeros and leave the resident size, the bytes around them keep their values, and a
// small block is left as it is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/posix/LargeBlockReuse.h"

namespace {

// Resident pages of the process.
long ResidentPages() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident;
}

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};

TEST(ReturnPagesTest, WholePagesInsideTheBlockGoBackAndTheEdgesKeepTheirBytes) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t bytes = size_t{16} << 20;
    // Page-aligned storage, touched, with the block starting 100 bytes into it.
    void* raw = nullptr;
    ASSERT_EQ(::posix_memalign(&raw, page, bytes + 2 * page), 0);
    std::unique_ptr<uint8_t, FreeDeleter> storage(static_cast<uint8_t*>(raw));
    std::memset(storage.get(), 0xAB, bytes + 2 * page);
    uint8_t* block = storage.get() + 100;
    const long before = ResidentPages();
    ReturnPages(block, bytes);
    const long after = ResidentPages();
    // Nearly all of them: other memory of the process (a sanitizer's own) may come and go.
    EXPECT_GE(before - after, static_cast<long>(bytes / page) * 9 / 10) << "resident pages before " << before;
    // The partial first page and the partial last page are kept whole.
    for (size_t i = 0; i < page - 100; ++i) ASSERT_EQ(block[i], 0xAB) << i;
    for (size_t i = bytes - 100; i < bytes; ++i) ASSERT_EQ(block[i], 0xAB) << i;
    // The whole pages between read as zeros.
    for (size_t i = page - 100; i < bytes - 100; i += 4096 / 8) ASSERT_EQ(block[i], 0) << i;
}

TEST(ReturnPagesTest, ASmallBlockOrNoBlockIsLeftAlone) {
    const size_t bytes = (size_t{1} << 20) - 1;
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes]);
    std::memset(block.get(), 0x5A, bytes);
    ReturnPages(block.get(), bytes);
    for (size_t i = 0; i < bytes; i += 997) ASSERT_EQ(block[i], 0x5A) << i;
    ReturnPages(nullptr, size_t{64} << 20);
}

}  // namespace
