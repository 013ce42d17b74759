/*
 * Records, for probe slots 0 to 15, the microseconds from start() to each mark(i), and prints each
 * slot's median and 90th percentile to stderr when the static record is destroyed at exit. A run
 * counts only when more than 5 ms have passed since the last mark(15).
 */
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>
namespace tprobe {
using C = std::chrono::steady_clock;
struct Rec {
  C::time_point t0{};
  bool on = false;
  std::vector<double> v[16];
  ~Rec() {
    for (int i = 0; i < 16; ++i) {
      if (v[i].empty()) continue;
      auto s = v[i];
      std::sort(s.begin(), s.end());
      std::fprintf(stderr, "PROBE %2d n=%6zu median %7.1f us  p90 %7.1f\n", i, s.size(), s[s.size() / 2], s[s.size() * 9 / 10]);
    }
  }
};
inline Rec &rec() { static Rec r; return r; }
inline C::time_point &sent() { static C::time_point t; return t; }
inline void start() { rec().t0 = C::now(); rec().on = rec().t0 - sent() > std::chrono::milliseconds(5); }
inline void mark(int i) {
  /* Slot 15 ends a run: its time is kept even when unrecorded, so the next start() measures its
     gap from it. */
  if (i == 15) sent() = C::now();
  if (!rec().on) return;
  rec().v[i].push_back(std::chrono::duration<double, std::micro>(C::now() - rec().t0).count());
  if (i == 15) { rec().on = false; }
}
}
