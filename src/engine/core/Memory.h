#pragma once
// Giving freed memory back to the system. The C library keeps freed heap pages mapped for reuse;
// after a scene's objects and their GPU copies have gone, the pages between live blocks stay
// resident and the process seems to grow level after level although nothing leaks.
namespace engine {

// Returns the heap's free pages to the system where the C library supports it (glibc); elsewhere
// it does nothing. Costs about a millisecond: call it after big releases (a scene load, an
// eviction of GPU copies), not every frame.
void ReleaseFreeMemory();

}  // namespace engine
