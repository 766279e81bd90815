// Which kinds and forms of operation (see YvRunScalarRunKindName) the
// scalar runs decoded while some code ran: what the tests of random
// programs check they reach.
#ifndef YV_TESTS_SCALAR_RUNS_KINDS_H
#define YV_TESTS_SCALAR_RUNS_KINDS_H

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "runtime/scalar_runs_internal.h"

namespace yvtest {

// The element operations and the appends in place, which only programs
// with element accesses and appends reach.
inline const std::set<std::string> kElementKinds{
    "LoadE1", "LoadE2", "StoreE1", "StoreE2", "AppendM", "AppendS", "AppendA", "AppendR", "through a reference"};

// Every kind and form but those given.
inline std::set<std::string> KindsBut(const std::set<std::string> &except)
{
    std::set<std::string> kinds;
    for (int k = 0; k < YvRunScalarRunKinds(); ++k)
        if (!except.count(YvRunScalarRunKindName(k)))
            kinds.insert(YvRunScalarRunKindName(k));
    return kinds;
}

// Of the kinds and forms named, those the runs decoded no operation of
// while f ran, each after a blank ("" when there are none).
inline std::string KindsNotDecoded(const std::function<void()> &f, const std::set<std::string> &named)
{
    std::vector<int64_t> before;
    for (int k = 0; k < YvRunScalarRunKinds(); ++k)
        before.push_back(YvRunScalarRunKindDecoded(k));
    f();
    std::string missed;
    for (int k = 0; k < YvRunScalarRunKinds(); ++k)
        if (named.count(YvRunScalarRunKindName(k)) && YvRunScalarRunKindDecoded(k) == before[static_cast<size_t>(k)])
            missed += std::string(" ") + YvRunScalarRunKindName(k);
    return missed;
}

} // namespace yvtest

#endif
