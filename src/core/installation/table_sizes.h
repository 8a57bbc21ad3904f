#pragma once

#include <cstddef>
#include <vector>

namespace numora {

inline constexpr int kLevelSlots = 36;    // levels 0..35; level 0 is never played
inline constexpr int kPupilSlots = 5001;  // pupil numbers 0..5000
inline constexpr int kMaxResultEntries = 20000;

// Range checks for level and pupil numbers read from files or typed by a user, so that every
// table lookup is guarded by the same rule instead of an inline comparison. A slot is any index
// of the per-level or per-pupil tables; a played level and a pupil number leave out the unused
// slot 0.
constexpr bool IsLevelSlot(int level) {
  return level >= 0 && level < kLevelSlots;
}
constexpr bool IsPlayedLevel(int level) {
  return level >= 1 && level < kLevelSlots;
}
constexpr bool IsPupilSlot(int pupil) {
  return pupil >= 0 && pupil < kPupilSlots;
}
constexpr bool IsPupilNumber(int pupil) {
  return pupil >= 1 && pupil < kPupilSlots;
}

// Position of level L and pupil P in a flat per-level-per-pupil table.
constexpr std::size_t LevelPupilIndex(int level, int pupil) {
  return static_cast<std::size_t>(level) * kPupilSlots + static_cast<std::size_t>(pupil);
}

// A flat 36 × 5001 table; entry (L, P) lives at L × 5001 + P.
template <class T>
struct LevelPupilTable {
  std::vector<T> cells = std::vector<T>(static_cast<std::size_t>(kLevelSlots) * kPupilSlots);
  T& operator()(int level, int pupil) { return cells[LevelPupilIndex(level, pupil)]; }
  const T& operator()(int level, int pupil) const { return cells[LevelPupilIndex(level, pupil)]; }
  T& operator[](std::size_t i) { return cells[i]; }
  const T& operator[](std::size_t i) const { return cells[i]; }
};

}  // namespace numora
