#pragma once

#include <string>
#include <vector>

#include "menus/session.h"

namespace meridux::testing {

// Everything load and save touch, to compare before and after: every slot of
// the register (a failed load must not touch those above the count either),
// its counters and the file's part of the state.
struct SessionSnapshot {
  std::vector<std::string> entries;
  int count;
  int nextIndex;
  float lastCheckNumber;
  float lastDepositNumber;
  std::string fileDate;
  float balance;
  StatusText status;
  bool operator==(const SessionSnapshot&) const = default;
};

inline SessionSnapshot snapshotOf(const Session& s) {
  SessionSnapshot snap{{},
                       s.reg.count,
                       s.reg.nextIndex,
                       s.reg.lastCheckNumber,
                       s.reg.lastDepositNumber,
                       s.state.fileDate,
                       s.state.balance,
                       s.state.status};
  for (int i = 1; i <= RegisterCapacity; ++i) {
    snap.entries.push_back(s.reg.record(i));
  }
  return snap;
}

}  // namespace meridux::testing
