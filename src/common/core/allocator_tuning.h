#pragma once
// How a program that handles buffers of tens of megabytes asks the C library
// to keep them once freed.

namespace sardon {

// By default the allocator maps each large buffer afresh and returns it to the
// system when freed, so every one of them is paid for again with a page fault
// per 4 KB. A graphic base arrives as a run of such messages, and the faults
// made receiving it ten times slower than copying it. Buffers up to 32 MB now
// come from the heap, and up to 64 MB of freed heap stays for the next one.
// Call once, first thing in main().
void keepLargeBuffersForReuse();

} // namespace sardon
