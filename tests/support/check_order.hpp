// Table-driven argument-check tests: each case calls an entry with some arguments made
// bad and states the status the first failing check must return; the watched outputs
// must be byte-for-byte unchanged after every failing call.
#pragma once

#include <gtest/gtest.h>
#include <orucv.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "guarded_image.hpp"

namespace orutest {

// A region of memory that a failed call must not change.
struct Watch {
  std::function<std::vector<uint8_t>()> snapshot;
};

template <class T>
Watch watch(const GuardedImage<T>& img) {
  return Watch{[&img] { return img.snapshot(); }};
}
inline Watch watchBytes(const void* p, size_t n) {
  return Watch{[p, n] {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
  }};
}

// Arguments of an entry collected in one struct; each case edits a copy of the good
// set. `good` itself must make the call succeed (checked too, with `goodStatus`).
template <class Args>
struct ArgCase {
  std::string name;
  std::function<void(Args&)> edit;
  OruStatus expected;
};

template <class Args, class Call>
void expectCheckOrder(const Args& good, Call&& call, const std::vector<ArgCase<Args>>& cases,
                      const std::vector<Watch>& watches, OruStatus goodStatus = oruStatusOk) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Args a = good;
    c.edit(a);
    std::vector<std::vector<uint8_t>> before;
    for (const auto& w : watches) before.push_back(w.snapshot());
    EXPECT_EQ(call(a), c.expected);
    if (c.expected < 0) {
      for (size_t i = 0; i < watches.size(); ++i) {
        EXPECT_TRUE(watches[i].snapshot() == before[i]) << "failed call wrote output " << i;
      }
    }
  }
  Args a = good;
  EXPECT_EQ(call(a), goodStatus) << "the good arguments";
}

}  // namespace orutest
