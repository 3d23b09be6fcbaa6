// Lets the process reuse the memory of large blocks it frees instead of returning it to
// the system and mapping it anew. A photo's texture storage and decoded texels are tens
// of megabytes each; mapped afresh for every photo, each page faults in again while the
// main thread fills it (about 30 ms for a 4000 x 3000 picture here, against 10 ms when
// reused). The price is that the resident size stays near its peak, so blocks whose
// memory is not worth keeping give their pages back before they are freed.
#pragma once

#include <cstddef>

// Call once at start-up, before other threads exist.
void ReuseLargeBlocks();

// Gives the pages that lie wholly inside the `bytes` bytes at `data` back to the system
// at once; the block stays allocated and those pages read as zeros from then on. For a
// block of at least 1 MiB about to be freed (smaller ones are left alone), such as a
// decoded picture once its texture holds it: its next user faults the pages in afresh
// (a decoding thread, not the drawing one). Any thread.
void ReturnPages(void* data, size_t bytes);
