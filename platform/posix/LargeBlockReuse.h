// Lets the process reuse the memory of large blocks it frees instead of returning it to
// the system and mapping it anew. A photo's texture storage and decoded texels are tens
// of megabytes each; mapped afresh for every photo, each page faults in again while the
// main thread fills it (about 30 ms for a 4000 x 3000 picture here, against 10 ms when
// reused). The price is that the resident size stays near its peak.
#pragma once

// Call once at start-up, before other threads exist.
void ReuseLargeBlocks();
