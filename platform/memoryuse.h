#pragma once

// Buffers of a quarter of a megabyte or more, as a page's text and its copies are, get memory of
// their own from the system, which takes it back as soon as they are freed. The C library on Linux
// would otherwise, once such a buffer was freed, take the next ones from its common heap, where
// the pages' many freed copies stay part of the program's memory for as long as it runs. Windows'
// heap does this for large blocks of its own accord.
void ReturnLargeBuffersWhenFreed();
