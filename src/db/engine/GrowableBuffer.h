// GrowableBuffer: the bytes behind a record set's cells and texts.
//
// A large result is tens of megabytes written once, front to back. Growing
// a std::vector copies it at every doubling and touches every new page one
// by one, which on a virtual machine costs more than reading the rows.
// Small buffers live on the heap; past a megabyte the buffer moves to an
// anonymous mapping that asks for transparent huge pages and grows with
// mremap, which moves page tables instead of copying bytes. A released
// mapping is kept (a few at most) for the next large result, its pages
// marked free so the kernel may take them back under memory pressure:
// reading the same large table again then costs no page faults at all.
#pragma once

#include <cstddef>

class GrowableBuffer {
public:
  GrowableBuffer() = default;
  ~GrowableBuffer();
  GrowableBuffer(const GrowableBuffer&) = delete;
  GrowableBuffer& operator=(const GrowableBuffer&) = delete;

  char* data() { return mData; }
  const char* data() const { return mData; }
  size_t size() const { return mSize; }

  // Room for at least this many bytes in all, without changing size().
  void reserve(size_t bytes);
  // Appends count bytes and answers where they start (valid until the next
  // append). The bytes are uninitialised.
  char* append(size_t count) {
    if (mSize + count > mCapacity) grow(mSize + count);
    char* at = mData + mSize;
    mSize += count;
    return at;
  }
  void append(const void* bytes, size_t count);
  void rewind() { mSize = 0; }  // empty again, keeping the memory for what comes next
  void clear();                 // gives the memory back

private:
  void grow(size_t needed);

  char* mData = nullptr;
  size_t mSize = 0;
  size_t mCapacity = 0;
  bool mMapped = false;
};
