#pragma once

#include <algorithm>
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

// The one check of a level and pupil pair against the per-level-per-pupil tables: level 0–35 and
// pupil 0–5000, slot 0 of each included.
constexpr bool IsLevelPupilSlot(int level, int pupil) {
  return IsLevelSlot(level) && IsPupilSlot(pupil);
}

// The last level the tables hold (35): a figure "over every level" sums levels 1 to this one.
inline constexpr int kLastLevel = kLevelSlots - 1;

// Position of level L and pupil P in a flat per-level-per-pupil table.
constexpr std::size_t LevelPupilIndex(int level, int pupil) {
  return static_cast<std::size_t>(level) * kPupilSlots + static_cast<std::size_t>(pupil);
}

// A flat 36 × 5001 table; entry (L, P) lives at LevelPupilIndex(L, P) = L × 5001 + P. Every
// access by level and pupil is checked with IsLevelPupilSlot: outside the table a read gives the
// table's fill value (what every entry holds before anything is written) and a write goes to a
// spare entry that nothing reads, so a damaged record or a stray number never reaches the memory
// beside the table. Passes over the whole table, and the statistics rebuild's inner loop on
// positions the results scan has already checked, work by position through data().
template <class T>
class LevelPupilTable {
 public:
  static constexpr std::size_t kEntries = static_cast<std::size_t>(kLevelSlots) * kPupilSlots;

  LevelPupilTable() : LevelPupilTable(T{}) {}
  explicit LevelPupilTable(const T& fill) : cells_(kEntries, fill), fill_(fill) {}

  const T& operator()(int level, int pupil) const {
    return IsLevelPupilSlot(level, pupil) ? cells_[LevelPupilIndex(level, pupil)] : fill_;
  }
  T& operator()(int level, int pupil) {
    if (IsLevelPupilSlot(level, pupil)) {
      return cells_[LevelPupilIndex(level, pupil)];
    }
    spare_ = fill_;
    return spare_;
  }

  // Every entry set to value.
  void Fill(const T& value) { std::fill(cells_.begin(), cells_.end(), value); }

  T* data() { return cells_.data(); }
  const T* data() const { return cells_.data(); }
  static constexpr std::size_t size() { return kEntries; }
  auto begin() { return cells_.begin(); }
  auto end() { return cells_.end(); }
  auto begin() const { return cells_.begin(); }
  auto end() const { return cells_.end(); }

 private:
  std::vector<T> cells_;
  T fill_;
  T spare_{};
};

}  // namespace numora
