// The benchmark programs' operator new and delete: each allocation carries its size in a header
// before the block, so that delete can take it off the live count.

#include "heap_meter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = live.fetch_add(size) + size;
  std::size_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void Release(void* p) noexcept {
  if (p == nullptr) {
    return;
  }
  void* block = static_cast<char*>(p) - kHeader;
  live.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

namespace numora::bench {

std::size_t HeapLiveBytes() {
  return live.load();
}
std::size_t HeapPeakBytes() {
  return peak.load();
}
void ResetHeapPeak() {
  peak.store(live.load());
}

}  // namespace numora::bench

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t /*size*/) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t /*size*/) noexcept {
  Release(p);
}
// Blocks of an over-aligned type (a table of cache-line cells) are counted too: the block handed
// out is aligned inside a larger one, the size and the larger block's address kept just before it.
namespace {

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  const auto step = std::max(static_cast<std::size_t>(align), kHeader);
  void* block = std::malloc(size + 2 * step);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  const auto start = reinterpret_cast<std::uintptr_t>(block) + 2 * sizeof(std::size_t);
  auto* p = reinterpret_cast<std::size_t*>((start + step - 1) & ~(step - 1));
  p[-1] = size;
  p[-2] = reinterpret_cast<std::uintptr_t>(block);
  const std::size_t now = live.fetch_add(size) + size;
  std::size_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return p;
}

void ReleaseAligned(void* p) noexcept {
  if (p == nullptr) {
    return;
  }
  const auto* words = static_cast<std::size_t*>(p);
  live.fetch_sub(words[-1]);
  std::free(reinterpret_cast<void*>(words[-2]));
}

}  // namespace

void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void operator delete(void* p, std::align_val_t /*align*/) noexcept {
  ReleaseAligned(p);
}
void operator delete[](void* p, std::align_val_t /*align*/) noexcept {
  ReleaseAligned(p);
}
void operator delete(void* p, std::size_t /*size*/, std::align_val_t /*align*/) noexcept {
  ReleaseAligned(p);
}
void operator delete[](void* p, std::size_t /*size*/, std::align_val_t /*align*/) noexcept {
  ReleaseAligned(p);
}
