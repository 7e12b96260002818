// GrowableBuffer: heap for small, huge-page mappings for large (see the header).
#include "db/engine/GrowableBuffer.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace {

constexpr size_t kMappedFrom = size_t(1) << 20;  // 1 MiB
constexpr size_t kHugePage = size_t(2) << 20;    // 2 MiB

// Rounds up to a whole multiple of unit: 1 MiB with a 2 MiB unit gives 2 MiB, and an exact
// multiple stays as it is.
size_t roundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

void preferHugePages(void* start, size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Only advice: the result is ignored because the mapping works with ordinary pages too.
  madvise(start, bytes, MADV_HUGEPAGE);
#else
  (void)start;
  (void)bytes;
#endif
}

// Released mappings waiting for the next large buffer.
class MappingCache {
public:
  struct Mapping {
    void* start;
    size_t bytes;
  };

  // The largest kept mapping, if any.
  bool take(Mapping* out) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mKept.empty()) return false;
    size_t best = 0;
    for (size_t i = 1; i < mKept.size(); ++i)
      if (mKept[i].bytes > mKept[best].bytes) best = i;
    *out = mKept[best];
    // Off the list, the mapping belongs to the caller alone, who must give it back or unmap it.
    mKept.erase(mKept.begin() + static_cast<std::ptrdiff_t>(best));
    return true;
  }

  void give(void* start, size_t bytes) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (mKept.size() < kMaxKept) {
#ifdef MADV_FREE
        // The address range stays mapped, but its old contents may vanish at any time until the
        // pages are written again.
        madvise(start, bytes, MADV_FREE);
#endif
        mKept.push_back({start, bytes});
        return;
      }
    }
    // Reached only when the cache is full, and after the lock is released, so other threads do not
    // wait for the unmapping.
    munmap(start, bytes);
  }

private:
  static constexpr size_t kMaxKept = 4;
  std::mutex mMutex;
  std::vector<Mapping> mKept;
};

MappingCache& mappingCache() {
  static MappingCache* cache = new MappingCache();  // outlives every buffer, never destroyed
  return *cache;
}

}  // namespace

GrowableBuffer::~GrowableBuffer() { clear(); }

void GrowableBuffer::append(const void* bytes, size_t count) {
  if (count == 0) return;
  // The source must lie outside this buffer, since append(count) may move the block before the
  // copy reads it.
  std::memcpy(append(count), bytes, count);
}

void GrowableBuffer::reserve(size_t bytes) {
  if (bytes > mCapacity) grow(bytes);
}

void GrowableBuffer::grow(size_t needed) {
  // Doubles from at least 256: an empty buffer asked for 700 bytes gets 1024.
  size_t capacity = mCapacity < 256 ? 256 : mCapacity;
  while (capacity < needed) capacity *= 2;
  // A mapped buffer never enters this branch: its capacity is at least 2 MiB, so realloc only sees
  // heap blocks or null.
  if (capacity < kMappedFrom) {
    void* moved = std::realloc(mData, capacity);
    if (!moved) throw std::bad_alloc();
    mData = static_cast<char*>(moved);
    mCapacity = capacity;
    return;
  }
  capacity = roundUp(capacity, kHugePage);
  void* region;
  if (mMapped) {
    region = mremap(mData, mCapacity, capacity, MREMAP_MAYMOVE);
    if (region == MAP_FAILED) throw std::bad_alloc();
  } else {
    MappingCache::Mapping kept;
    if (mappingCache().take(&kept)) {
      region = kept.start;
      if (kept.bytes < capacity) {
        region = mremap(kept.start, kept.bytes, capacity, MREMAP_MAYMOVE);
        if (region == MAP_FAILED) {
          // The cache has already let go of this mapping, so it would leak if it were not unmapped
          // here.
          munmap(kept.start, kept.bytes);
          throw std::bad_alloc();
        }
      } else {
        // Takes over the full length, because later mremap, give and munmap calls rely on
        // mCapacity being the mapping's real size.
        capacity = kept.bytes;
      }
    } else {
      region = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (region == MAP_FAILED) throw std::bad_alloc();
    }
    if (mSize > 0) std::memcpy(region, mData, mSize);
    std::free(mData);
    mMapped = true;
  }
  preferHugePages(region, capacity);
  mData = static_cast<char*>(region);
  mCapacity = capacity;
}

void GrowableBuffer::clear() {
  if (mMapped)
    mappingCache().give(mData, mCapacity);
  else
    std::free(mData);
  // Back to the initial state, so the buffer can be filled again and a second clear() merely frees
  // null.
  mData = nullptr;
  mSize = 0;
  mCapacity = 0;
  mMapped = false;
}
