#pragma once
#include <string>
#include <vector>

// Chord labels as the tests compare them: the order of changes, not their exact times.
namespace ChordLabels
{
// The labels with repeats and "N" removed: C:maj C:maj N G:maj -> C:maj G:maj.
inline std::vector<std::string> changes(const std::vector<std::string>& labels)
{
    std::vector<std::string> out;
    for (const auto& label : labels)
        if (label != "N" && (out.empty() || out.back() != label))
            out.push_back(label);
    return out;
}

// True when `expected` appears in `labels` in this order, others between allowed.
inline bool containsInOrder(const std::vector<std::string>& labels, const std::vector<std::string>& expected)
{
    size_t next = 0;
    for (const auto& label : labels)
        if (next < expected.size() && label == expected[next])
            ++next;
    return next == expected.size();
}

// For failure messages.
inline std::string joined(const std::vector<std::string>& labels)
{
    std::string out;
    for (const auto& label : labels)
        out += label + " ";
    return out;
}
}
